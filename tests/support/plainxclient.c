/* Another program on a test's X display, as plain as an xterm: one window
 * at the top of the screen, its whole width and as high as its argument
 * says (the whole screen without one), made with the X protocol alone (no toolkit, so it
 * sets no user time and asks nothing of a window manager beyond taking the
 * keys). It says "ready" once it is connected, shows its window when told
 * "show" on its input, then says the window's id, and after every key what
 * has been typed into it: "typed <hex of the UTF-8 text>". It ends when its
 * input ends. */

#include <xcb/xcb.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMaxTyped = 4096 };

static char typed[kMaxTyped];
static size_t typedLength;

static void sayTyped(void)
{
    printf("typed ");
    for (size_t i = 0; i < typedLength; ++i)
        printf("%02x", (unsigned char)typed[i]);
    printf("\n");
    fflush(stdout);
}

/* The keysym of `keycode` at `column` (0 plain, 1 with Shift). */
static xcb_keysym_t keysymOf(const xcb_get_keyboard_mapping_reply_t *map, xcb_keycode_t first,
                             xcb_keycode_t keycode, int column)
{
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    const int perCode = map->keysyms_per_keycode;
    const int length = xcb_get_keyboard_mapping_keysyms_length(map);
    const int at = (keycode - first) * perCode;
    if (keycode < first || at + perCode > length)
        return 0;
    xcb_keysym_t sym = column < perCode ? syms[at + column] : 0;
    if (sym == 0)
        sym = syms[at];
    return sym;
}

static void keyPressed(const xcb_get_keyboard_mapping_reply_t *map, xcb_keycode_t first,
                       const xcb_key_press_event_t *key)
{
    const int shifted = (key->state & XCB_MOD_MASK_SHIFT) != 0;
    const xcb_keysym_t sym = keysymOf(map, first, key->detail, shifted);
    if (sym >= 0x20 && sym <= 0x7e) {
        if (typedLength < kMaxTyped)
            typed[typedLength++] = (char)sym;
    } else if (sym == 0xff0d) { /* Return */
        if (typedLength < kMaxTyped)
            typed[typedLength++] = '\n';
    } else if (sym == 0xff08) { /* BackSpace */
        if (typedLength > 0)
            --typedLength;
    } else {
        return; /* Shift and the like */
    }
    sayTyped();
}

int main(int argc, char **argv)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;

    const xcb_keycode_t first = setup->min_keycode;
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(c,
                                       xcb_get_keyboard_mapping(c, first,
                                                                (uint8_t)(setup->max_keycode - first + 1)),
                                       NULL);
    if (!map) {
        fprintf(stderr, "no keyboard mapping\n");
        return 1;
    }

    uint16_t height = screen->height_in_pixels;
    if (argc > 1 && atoi(argv[1]) > 0 && atoi(argv[1]) < height)
        height = (uint16_t)atoi(argv[1]);

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "another program";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        (uint32_t)strlen(title), title);
    /* WM_HINTS: the input flag set, so that a window manager gives it the
     * keys when it is chosen, as it does an xterm. */
    const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(c);
    printf("ready\n");
    fflush(stdout);

    struct pollfd watched[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    char line[64];
    size_t lineLength = 0;
    int shown = 0;
    for (;;) {
        xcb_generic_event_t *event;
        while ((event = xcb_poll_for_event(c)) != NULL) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                keyPressed(map, first, (const xcb_key_press_event_t *)event);
            } else if (type == XCB_MAP_NOTIFY && !shown) {
                shown = 1;
                printf("%u\n", (unsigned)window);
                fflush(stdout);
            }
            free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
        if (poll(watched, 2, -1) < 0)
            return 1;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char ch;
            const ssize_t got = read(STDIN_FILENO, &ch, 1);
            if (got <= 0)
                break; /* its input ended: the test is done with it */
            if (ch != '\n') {
                if (lineLength + 1 < sizeof line)
                    line[lineLength++] = ch;
                continue;
            }
            line[lineLength] = '\0';
            lineLength = 0;
            if (strcmp(line, "show") == 0) {
                xcb_map_window(c, window);
                xcb_flush(c);
            }
        }
    }
    free(map);
    xcb_disconnect(c);
    return 0;
}
