#include "ui/xkeyboardfocus.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// A connection of the program's own to the display, made at the first
// question and kept: Qt's own is not offered to the program.
class Server
{
public:
    ~Server() { drop(); }

    xcb_connection_t *connection()
    {
        if (link && xcb_connection_has_error(link) == 0)
            return link;
        drop();
        int screenNumber = 0;
        link = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(link) != 0) {
            drop();
            return nullptr;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(link));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem <= 0) {
            drop();
            return nullptr;
        }
        rootWindow = screens.data->root;
        return link;
    }

    xcb_window_t root() const { return rootWindow; }

private:
    void drop()
    {
        if (link)
            xcb_disconnect(link);
        link = nullptr;
        rootWindow = XCB_NONE;
    }

    xcb_connection_t *link = nullptr;
    xcb_window_t rootWindow = XCB_NONE;
};

template<typename Reply>
using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;

// The reply to a request, or null; an error is dropped here, not left in
// the connection's queue, which nothing reads.
template<typename Reply, typename Cookie>
ReplyOf<Reply> answer(xcb_connection_t *c, Cookie cookie,
                      Reply *(*reply)(xcb_connection_t *, Cookie, xcb_generic_error_t **))
{
    xcb_generic_error_t *error = nullptr;
    ReplyOf<Reply> got(reply(c, cookie, &error), &std::free);
    std::free(error);
    return got;
}

// The window below the root that holds `window` (a window manager's frame,
// or the window itself); none when the server does not know it.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    // Frames and the windows inside them nest a few levels at most.
    for (int depth = 0; depth < 32 && window != XCB_NONE; ++depth) {
        const auto tree = answer(c, xcb_query_tree(c, window), &xcb_query_tree_reply);
        if (!tree)
            return XCB_NONE;
        if (tree->parent == root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

} // namespace

namespace XKeyboardFocus {

Holder whoHoldsTheKeys(const QVector<quint32> &ownWindows)
{
    static Server server;
    xcb_connection_t *c = server.connection();
    if (!c)
        return Holder::Unknown;
    const xcb_window_t root = server.root();
    const auto focus = answer(c, xcb_get_input_focus(c), &xcb_get_input_focus_reply);
    if (!focus)
        return Holder::Unknown;
    if (focus->focus == XCB_NONE)
        return Holder::NoWindow;
    if (ownWindows.contains(focus->focus))
        return Holder::Own;

    // The keys follow the pointer, held by no window of their own: as after
    // a window that held them went without a window manager.
    if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == root)
        return Holder::NoWindow;
    const xcb_window_t holder = topLevelOf(c, root, focus->focus);
    if (holder == XCB_NONE)
        return Holder::Unknown;
    for (const quint32 own : ownWindows) {
        if (own == holder || topLevelOf(c, root, own) == holder)
            return Holder::Own;
    }
    // A window no window manager frames (a window manager's own, a menu)
    // or one not on show is no program the candidate works in.
    const auto attributes = answer(c, xcb_get_window_attributes(c, holder), &xcb_get_window_attributes_reply);
    if (!attributes)
        return Holder::Unknown;
    if (attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return Holder::NoWindow;
    return Holder::Other;
}

} // namespace XKeyboardFocus
