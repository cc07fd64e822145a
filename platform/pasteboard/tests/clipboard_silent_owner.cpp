// Another application on the display that takes the clipboard and then never answers a
// request for it, as a hung program would: says "ready" and keeps the clipboard, silent,
// until its input closes.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* clipboard = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!clipboard)
        return 2;
    xcb_set_selection_owner(connection, window, clipboard->atom, XCB_CURRENT_TIME);
    xcb_get_input_focus_reply_t* synced =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!synced)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    // Never reads its events: every request for the clipboard waits for ever.
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    xcb_disconnect(connection);
    return 0;
}
