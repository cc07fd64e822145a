/*
 * Runs the X11 window system against a live X server. Display plays the other programs: over its
 * own connection it makes windows with known places, colours and properties, and the window system
 * under test then reads them back over another. The server may handle two connections' requests in
 * either order, so each test calls sync() after its changes and before it asks. Tests destroy
 * their windows at the end, because they share the server's one window stack.
 */
#include "platform/window_capture/x11_window_system.h"

#include <QColor>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace tarvelo::platform;

namespace {

// Makes top-level windows on the test display the way other programs would.
class Display {
public:
    // A null name takes the display from the DISPLAY variable. Windows go on the first screen the
    // server lists.
    Display() {
        _c = xcb_connect(nullptr, nullptr);
        _screen = xcb_setup_roots_iterator(xcb_get_setup(_c)).data;
    }
    ~Display() { xcb_disconnect(_c); }

    // The window stays unmapped, and so not viewable, until map(). With a border of 0 its frame is
    // just its contents.
    xcb_window_t create(QRect frame, uint32_t background, bool overrideRedirect = false) {
        const xcb_window_t id = xcb_generate_id(_c);
        // The server reads the values in the order of their mask bits, lowest first: the
        // background pixel, then override-redirect.
        const uint32_t values[] = {background, overrideRedirect ? 1u : 0u};
        xcb_create_window(_c, XCB_COPY_FROM_PARENT, id, _screen->root, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, _screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        return id;
    }
    void map(xcb_window_t id) { xcb_map_window(_c, id); }
    // Keeps the order of `names`, which matters for window types: a window lists its preferred
    // type first.
    void setAtoms(xcb_window_t id, const char* property, std::initializer_list<const char*> names) {
        std::vector<xcb_atom_t> atoms;
        for (const char* name : names)
            atoms.push_back(atom(name));
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, id, atom(property), XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    }
    // The whole 32-bit range stands for opacity: 0 is fully transparent, 0xffffffff opaque.
    void setOpacity(xcb_window_t id, uint32_t value) {
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_OPACITY"),
                            XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    // The property runs from the bottom window up, the reverse of what windowsFrontToBack()
    // returns.
    void setStacking(std::vector<xcb_window_t> bottomToTop) {
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, _screen->root,
                            atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32,
                            uint32_t(bottomToTop.size()), bottomToTop.data());
    }
    void clearStacking() {
        xcb_delete_property(_c, _screen->root, atom("_NET_CLIENT_LIST_STACKING"));
    }
    void destroy(xcb_window_t id) { xcb_destroy_window(_c, id); }
    void warpPointer(int x, int y) {
        xcb_warp_pointer(_c, XCB_NONE, _screen->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    }
    // Asks for something that needs a reply. The server handles one connection's requests in
    // order, so once the reply is here, everything sent before it has taken effect.
    void sync() { std::free(xcb_get_input_focus_reply(_c, xcb_get_input_focus(_c), nullptr)); }
    QSize size() const { return {_screen->width_in_pixels, _screen->height_in_pixels}; }

private:
    xcb_atom_t atom(const char* name) {
        // The 0 makes the server create an atom that it does not know yet.
        auto* reply = xcb_intern_atom_reply(
            _c, xcb_intern_atom(_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    }
    xcb_connection_t* _c;
    xcb_screen_t* _screen;
};

// The pointer leads into `windows` and is valid only as long as that vector is; null when the
// window is not listed.
const WindowDescription* find(const std::vector<WindowDescription>& windows, xcb_window_t id) {
    for (const WindowDescription& window : windows) {
        if (window.id == id)
            return &window;
    }
    return nullptr;
}

// A smaller index is nearer the front; -1 when the window is not listed.
qsizetype position(const std::vector<WindowDescription>& windows, xcb_window_t id) {
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].id == id)
            return qsizetype(i);
    }
    return -1;
}

} // namespace

TEST(X11WindowSystem, DescribesWindowsFrontMostFirst) {
    Display display;
    const xcb_window_t plain = display.create(QRect(10, 20, 300, 200), 0xffffff);
    const xcb_window_t vendorFirst = display.create(QRect(40, 40, 100, 100), 0xffffff);
    // The first type is not one of the standard ones, so the kind has to come from the second.
    display.setAtoms(vendorFirst, "_NET_WM_WINDOW_TYPE",
                     {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_NORMAL"});
    const xcb_window_t dialog = display.create(QRect(50, 50, 100, 100), 0xffffff);
    display.setAtoms(dialog, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    const xcb_window_t dock = display.create(QRect(0, 0, 800, 30), 0xffffff);
    display.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    const xcb_window_t popup = display.create(QRect(60, 60, 50, 50), 0xffffff, true);
    const xcb_window_t hidden = display.create(QRect(70, 70, 50, 50), 0xffffff);
    const xcb_window_t faded = display.create(QRect(80, 80, 50, 50), 0xffffff);
    display.setOpacity(faded, 0);
    for (const xcb_window_t id : {plain, vendorFirst, dialog, dock, popup, faded})
        display.map(id);
    display.sync();

    const auto system = createX11WindowSystem();
    const auto windows = system->windowsFrontToBack();
    ASSERT_TRUE(windows.has_value());
    // The plain, popup and unmapped windows set no type and still count as normal. An unmapped
    // window is listed too, only not as viewable.
    struct Expected {
        const char* name;
        xcb_window_t id;
        bool viewable;
        bool overrideRedirect;
        WindowKind kind;
    };
    const Expected expected[] = {
        {"plain", plain, true, false, WindowKind::normal},
        {"vendor type first", vendorFirst, true, false, WindowKind::normal},
        {"dialog", dialog, true, false, WindowKind::dialog},
        {"dock", dock, true, false, WindowKind::other},
        {"popup", popup, true, true, WindowKind::normal},
        {"unmapped", hidden, false, false, WindowKind::normal},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const WindowDescription* window = find(*windows, e.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->viewable, e.viewable);
        EXPECT_EQ(window->overrideRedirect, e.overrideRedirect);
        EXPECT_EQ(window->kind, e.kind);
        EXPECT_FALSE(window->opacity.has_value());
    }
    EXPECT_EQ(find(*windows, plain)->frame, QRect(10, 20, 300, 200));
    // An opacity of 0 is a value of its own, unlike the windows above, which set none and report
    // none.
    EXPECT_EQ(find(*windows, faded)->opacity, 0.0);
    // Made later, stacked higher: listed earlier.
    EXPECT_LT(position(*windows, faded), position(*windows, dialog));
    EXPECT_LT(position(*windows, dialog), position(*windows, plain));

    // A window manager's stacking list takes over from the root's children.
    display.setStacking({dialog, plain});
    display.sync();
    const auto managed = system->windowsFrontToBack();
    ASSERT_TRUE(managed.has_value());
    ASSERT_EQ(managed->size(), 2u);
    EXPECT_EQ(managed->at(0).id, plain);
    EXPECT_EQ(managed->at(1).id, dialog);
    // The property sits on the root window and would otherwise outlast this test and hide the next
    // one's windows.
    display.clearStacking();

    for (const xcb_window_t id : {plain, vendorFirst, dialog, dock, popup, hidden, faded})
        display.destroy(id);
    display.sync();
}

TEST(X11WindowSystem, GrabsTheWindowsPixelsClippedToTheScreen) {
    Display display;
    const QSize screen = display.size();
    // Each window is one solid colour, so a single pixel tells whose contents were grabbed.
    const xcb_window_t inside = display.create(QRect(100, 100, 120, 80), 0x3366cc);
    // Starts 50 pixels from the right edge, so 70 of its 120 columns lie off the screen and the
    // grab is 50 wide.
    const xcb_window_t overEdge =
        display.create(QRect(screen.width() - 50, 200, 120, 80), 0xcc6633);
    display.map(inside);
    display.map(overEdge);
    display.sync();

    const auto system = createX11WindowSystem();
    const auto windows = system->windowsFrontToBack();
    ASSERT_TRUE(windows.has_value());
    const auto grabbed = system->grabWindow(*find(*windows, inside));
    ASSERT_TRUE(grabbed.has_value());
    EXPECT_EQ(grabbed->frame, QRect(100, 100, 120, 80));
    EXPECT_EQ(grabbed->image.size(), QSize(120, 80));
    EXPECT_EQ(QColor(grabbed->image.pixel(60, 40)), QColor(0x33, 0x66, 0xcc));

    const auto clipped = system->grabWindow(*find(*windows, overEdge));
    ASSERT_TRUE(clipped.has_value());
    EXPECT_EQ(clipped->frame, QRect(screen.width() - 50, 200, 50, 80));
    EXPECT_EQ(QColor(clipped->image.pixel(10, 10)), QColor(0xcc, 0x66, 0x33));

    // Only this copy of the description moves, not the window. Its frame then ends left of and
    // above the screen, so nothing remains to grab.
    WindowDescription offScreen = *find(*windows, inside);
    offScreen.frame.moveTo(-500, -500);
    EXPECT_FALSE(system->grabWindow(offScreen).has_value());

    display.destroy(inside);
    display.destroy(overEdge);
    display.sync();
}

TEST(X11WindowSystem, FramesAboveAWindowAreThoseStackedOverIt) {
    Display display;
    const xcb_window_t target = display.create(QRect(100, 100, 400, 300), 0xffffff);
    const xcb_window_t cover = display.create(QRect(300, 150, 300, 200), 0x202020);
    const xcb_window_t popup = display.create(QRect(120, 120, 60, 40), 0x202020, true);
    // Made last and so on top of the stack, but never mapped: it must not appear among the frames
    // above.
    const xcb_window_t hidden = display.create(QRect(150, 150, 60, 40), 0x202020);
    for (const xcb_window_t id : {target, cover, popup})
        display.map(id);
    display.sync();

    const auto system = createX11WindowSystem();
    const auto windows = system->windowsFrontToBack();
    ASSERT_TRUE(windows.has_value());
    const auto above = system->framesAbove(*find(*windows, target));
    ASSERT_TRUE(above.has_value());
    // Front-most first, menus and such included, unmapped windows left out.
    EXPECT_EQ(*above, (std::vector<QRect>{QRect(120, 120, 60, 40), QRect(300, 150, 300, 200)}));
    // The popup's columns end at 179 and the cover's begin at 300. It is listed all the same:
    // stacking decides, not overlap.
    const auto aboveCover = system->framesAbove(*find(*windows, cover));
    ASSERT_TRUE(aboveCover.has_value());
    EXPECT_EQ(*aboveCover, std::vector<QRect>{QRect(120, 120, 60, 40)});
    // Taken from the screen, where those windows lie over it.
    const auto grabbed = system->grabWindow(*find(*windows, target));
    ASSERT_TRUE(grabbed.has_value());
    EXPECT_FALSE(grabbed->unobscured);

    for (const xcb_window_t id : {target, cover, popup, hidden})
        display.destroy(id);
    display.sync();
}

TEST(X11WindowSystem, PointerAndMonitors) {
    Display display;
    // Coordinates count from the root window's corner, the same origin that pointer() and the
    // monitors' frames use.
    display.warpPointer(321, 123);
    display.sync();
    const auto system = createX11WindowSystem();
    EXPECT_EQ(system->pointer(), QPoint(321, 123));
    const auto screens = system->screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(screens.front().displayId.has_value());
    EXPECT_FALSE(screens.front().name.isEmpty());
    EXPECT_TRUE(screens.front().frame.contains(321, 123));

    // A display that cannot be reached still gives an object, whose queries then fail one by one.
    // The window list is missing rather than empty, which tells a failure from a bare desktop.
    const auto unreachable = createX11WindowSystem(":4093");
    EXPECT_FALSE(unreachable->pointer().has_value());
    EXPECT_TRUE(unreachable->screens().empty());
    EXPECT_FALSE(unreachable->windowsFrontToBack().has_value());
}
