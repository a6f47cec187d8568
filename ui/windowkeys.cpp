#include "ui/windowkeys.h"

#include "ui/ownwindowsontop.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// A window shown to take the keys that the window system has not made
// active yet: it has them already, whatever goes meanwhile. The window
// system answers within moments, or not at all.
QPointer<QWidget> pendingTaker;
QElapsedTimer pendingSince;
const int pendingAtMostMs = 2000;

bool takerPending(const QWidget *besides)
{
    return pendingTaker && pendingTaker != besides && pendingTaker->isVisible()
           && !pendingSince.hasExpired(pendingAtMostMs);
}

QWidget *keysOwnerFor(QWidget *opener)
{
    if (opener)
        return opener->window();
    // Opened while none of the program's windows held the keys (the
    // candidate in another program): the one they come back to is the one
    // that held them last.
    QWidget *active = QApplication::activeWindow();
    return active ? active : windowThatHeldTheKeys();
}

// `owner`, or where it went meanwhile, the program's window that held the
// keys last, else the one under `boxAt` (where a box that held them lay).
void giveKeysTo(QWidget *owner, const std::optional<QPoint> &boxAt = std::nullopt)
{
    QWidget *to = owner && owner->isVisible() ? owner : windowThatHeldTheKeys();
    if (!to && boxAt)
        to = QApplication::topLevelAt(*boxAt);
    if (to)
        to = to->window();
    // Not past a window the candidate has gone on to, of the program's or
    // another's (what the program heard of it can be late), nor one opened
    // to take them meanwhile.
    if (to && to->isVisible() && !QApplication::activeWindow() && !takerPending(to)
        && !candidateIsElsewhere())
        to->activateWindow();
}

} // namespace

// Sees a window go, and whether it held the keys then. As it hides, the
// window system has not yet moved them: the window is still the one they
// are sent to.
class KeysWatch : public QObject
{
    Q_OBJECT
public:
    KeysWatch(QWidget *window, QObject *parent, bool giveBackOnHide)
        : QObject(parent)
        , window(window)
        , giveBackOnHide(giveBackOnHide)
    {
        window->installEventFilter(this);
    }

    QPointer<QWidget> owner;
    bool heldKeys = false;
    std::optional<QPoint> middle; // where the window lay as it went

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Made active, a window shown to take the keys is no longer waited for.
        if (watched == window && event->type() == QEvent::WindowActivate && pendingTaker == window)
            pendingTaker.clear();
        // A hide the window system makes (a minimised window) leaves the
        // keys to it.
        if (watched == window && event->type() == QEvent::Hide && !event->spontaneous()) {
            const QWindow *focus = QGuiApplication::focusWindow();
            heldKeys = focus && focus == window->windowHandle();
            middle = window->frameGeometry().center();
            if (heldKeys && giveBackOnHide)
                giveKeysTo(owner, middle);
        }
        return false;
    }

private:
    QWidget *window;
    bool giveBackOnHide;
};

namespace {

KeysWatch *watchOf(QWidget *window)
{
    const auto watches = window->findChildren<KeysWatch *>(QString(), Qt::FindDirectChildrenOnly);
    return watches.isEmpty() ? new KeysWatch(window, window, true) : watches.first();
}

} // namespace

void showWithKeys(QWidget *window, QWidget *opener)
{
    if (!window)
        return;
    watchOf(window)->owner = keysOwnerFor(opener);
    // Opened while the candidate is in another program (after a wait, say):
    // it waits under that program's window and takes none of its keys.
    if (candidateIsElsewhere()) {
        window->show();
        return;
    }
    pendingTaker = window;
    pendingSince.start();
    window->show();
    window->raise();
    window->activateWindow();
}

void returnKeysTo(QWidget *window, QWidget *opener)
{
    if (window && opener)
        watchOf(window)->owner = opener->window();
}

int execWithKeys(QDialog *dialog, QWidget *opener)
{
    const KeysBackAfterModal keysBack(dialog, opener);
    return dialog->exec();
}

KeysBackAfterModal::KeysBackAfterModal(QDialog *dialog, QWidget *opener)
    : owner(keysOwnerFor(opener))
    // Outlives a dialog that deletes itself when it closes.
    , watch(std::make_unique<KeysWatch>(dialog, nullptr, false))
{
}

KeysBackAfterModal::~KeysBackAfterModal()
{
    if (watch->heldKeys)
        giveKeysTo(owner, watch->middle);
}

#include "windowkeys.moc"
