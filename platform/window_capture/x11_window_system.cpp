/*
 * Answers questions about an X11 display over one xcb connection that the constructor opens and
 * the destructor closes. The constructor also settles, once, which extensions are usable and which
 * atoms the later requests need; if it stops early, the public calls return their failure value.
 * Window lists are read bottom to top from the server and handed out reversed, with requests sent
 * in batches so that a long list costs few round trips. A grab first climbs from the client window
 * to the root's child that holds it and copies from the compositor's pixmap, and falls back to the
 * visible part of the root window when that path gives nothing. Both grab paths end in the same
 * pixel conversion, which accepts one memory layout.
 */
#include "platform/window_capture/x11_window_system.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace tarvelo::platform {
namespace {

// xcb allocates replies with malloc, so they must go back through free; the default deleter would
// call delete on them.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;
// A null reply, which is how xcb reports a failed request, becomes an empty pointer, so callers
// test the result before reading it.
template <typename T> Reply<T> own(T* reply) {
    return Reply<T>(reply);
}

// Property lengths are requested in 32-bit words, so this allows 65536 words, or 262144 bytes. A
// longer property arrives cut off at that point.
constexpr uint32_t propertyWords = 1 << 16;
// Parents above a client window before the root: window-manager frames nest a few deep.
constexpr int maxAncestors = 16;

// The fields are written in the constructor and only read afterwards. Concurrent calls therefore
// share just the connection, which xcb locks by itself.
class X11WindowSystem : public WindowSystem {
public:
    explicit X11WindowSystem(const QByteArray& display);
    ~X11WindowSystem() override;

    std::optional<QPoint> pointer() override;
    std::vector<ScreenInfo> screens() override;
    std::optional<std::vector<WindowDescription>> windowsFrontToBack() override;
    std::optional<WindowImage> grabWindow(const WindowDescription& window) override;
    std::optional<std::vector<QRect>> framesAbove(const WindowDescription& window) override;

private:
    std::optional<xcb_window_t> topLevelOf(xcb_window_t window);
    // The screen is set only after the connection has passed its error check, so a true result
    // means that both pointers can be used. A connection lost later does not change the answer;
    // the replies then come back null.
    bool connected() const { return _connection && _screen; }
    void dropQueuedEvents();
    std::vector<xcb_atom_t> internAtoms(const QList<QByteArray>& names);
    double backingScale();
    std::vector<xcb_window_t> stackingBottomToTop();
    WindowKind kindOf(xcb_get_property_reply_t* type) const;
    bool compositorRunning();
    std::optional<WindowImage> grabFromCompositor(const WindowDescription& window);
    std::optional<WindowImage> grabFromScreen(const WindowDescription& window);
    std::optional<QImage> image(xcb_drawable_t drawable, int x, int y, int width, int height);

    xcb_connection_t* _connection = nullptr;
    xcb_screen_t* _screen = nullptr;
    int _screenNumber = 0;
    bool _randrMonitors = false;
    bool _composite = false;
    xcb_atom_t _clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t _windowType = XCB_ATOM_NONE;
    xcb_atom_t _typeNormal = XCB_ATOM_NONE;
    xcb_atom_t _typeDialog = XCB_ATOM_NONE;
    // The standard window types other than normal and dialog; kindOf maps each of them to
    // WindowKind::other.
    std::vector<xcb_atom_t> _otherTypes;
    xcb_atom_t _opacity = XCB_ATOM_NONE;
    xcb_atom_t _compositorSelection = XCB_ATOM_NONE;
};

X11WindowSystem::X11WindowSystem(const QByteArray& display) {
    // A null name makes xcb read DISPLAY. The screen number comes out of the display name, so
    // ":0.1" sets it to 1. The returned pointer is not null even on failure, hence the separate
    // error check.
    _connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &_screenNumber);
    if (xcb_connection_has_error(_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(_connection));
    // Screens form a list that can only be walked, so this takes as many steps as the screen
    // number. If the number lies past the end, rem reaches 0 and the object stays unconnected.
    for (int i = 0; i < _screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    _screen = screens.data;

    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(_connection, &xcb_randr_id);
    if (randr && randr->present) {
        // The server answers with the version it will speak. Monitor objects exist from RandR 1.5
        // on, so 1.4 leaves the flag false and screens() treats the whole X screen as one monitor.
        const auto version = own(xcb_randr_query_version_reply(
            _connection, xcb_randr_query_version(_connection, 1, 5), nullptr));
        _randrMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
    }
    const xcb_query_extension_reply_t* composite =
        xcb_get_extension_data(_connection, &xcb_composite_id);
    if (composite && composite->present) {
        // Composite expects the version exchange before its other requests. Version 0.4 is
        // offered, but 0.2 is enough because naming a window's pixmap came with it.
        const auto version = own(xcb_composite_query_version_reply(
            _connection, xcb_composite_query_version(_connection, 0, 4), nullptr));
        _composite = version && (version->major_version > 0 || version->minor_version >= 2);
    }
    // Order matters: the first six names are picked out by index below and everything after them
    // becomes _otherTypes. A new single atom must go before the type names and move the offset 6
    // along. On screen 0 the last of the six is "_NET_WM_CM_S0".
    QList<QByteArray> names{
        "_NET_CLIENT_LIST_STACKING",  "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_OPACITY",     "_NET_WM_CM_S" + QByteArray::number(_screenNumber)};
    for (const char* type :
         {"DESKTOP", "DOCK", "TOOLBAR", "MENU", "UTILITY", "SPLASH", "DROPDOWN_MENU", "POPUP_MENU",
          "TOOLTIP", "NOTIFICATION", "COMBO", "DND"})
        names.append(QByteArray("_NET_WM_WINDOW_TYPE_") + type);
    const std::vector<xcb_atom_t> atoms = internAtoms(names);
    _clientListStacking = atoms[0];
    _windowType = atoms[1];
    _typeNormal = atoms[2];
    _typeDialog = atoms[3];
    _opacity = atoms[4];
    _compositorSelection = atoms[5];
    // With the twelve types appended above there are 18 atoms, so this takes indexes 6 to 17.
    _otherTypes.assign(atoms.begin() + 6, atoms.end());
}

X11WindowSystem::~X11WindowSystem() {
    // Also needed after a failed connect, since xcb still allocates a connection object then.
    xcb_disconnect(_connection);
}

// Errors of requests whose replies were not found (a window that went away meanwhile)
// arrive as events; nothing here reads events, so they are dropped before they pile up.
void X11WindowSystem::dropQueuedEvents() {
    // Polling does not wait: it returns null once the queue is empty, which ends the loop. Each
    // event belongs to the caller and has to be freed.
    while (xcb_generic_event_t* event = xcb_poll_for_event(_connection))
        std::free(event);
}

// All requests first, then the replies: one round trip.
std::vector<xcb_atom_t> X11WindowSystem::internAtoms(const QList<QByteArray>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The 0 means that a missing atom is created, so a name no other client has used yet still
    // gets a valid value.
    for (const QByteArray& name : names)
        cookies.push_back(xcb_intern_atom(_connection, 0, uint16_t(name.size()), name.constData()));
    std::vector<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const auto reply = own(xcb_intern_atom_reply(_connection, cookie, nullptr));
        // A failed request still takes its place in the result. Dropping it would shift the later
        // atoms, and the constructor reads them by position.
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

std::optional<QPoint> X11WindowSystem::pointer() {
    if (!connected())
        return std::nullopt;
    const auto reply = own(xcb_query_pointer_reply(
        _connection, xcb_query_pointer(_connection, _screen->root), nullptr));
    // With several X screens the pointer may be on another one, and the coordinates would then
    // belong to that screen's root.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

// The desktop's text scale (Xft.dpi in the root's resources) as pixels per point.
double X11WindowSystem::backingScale() {
    const auto reply = own(xcb_get_property_reply(
        _connection,
        xcb_get_property(_connection, 0, _screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                         0, propertyWords),
        nullptr));
    // A property that does not exist comes back with format 0, so this also covers desktops that
    // set no resources.
    if (!reply || reply->format != 8)
        return 1.0;
    // The value has no terminating zero, so its length must be passed along.
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith("Xft.dpi:"))
            continue;
        bool ok = false;
        // The prefix is 8 characters long; trimming removes the tab or spaces after it.
        // "Xft.dpi:", a tab and "144" give 144 / 96 = 1.5.
        const double dpi = line.mid(8).trimmed().toDouble(&ok);
        // A value that is not a positive number is skipped and the search goes on, so a scale of
        // zero cannot reach callers that divide by it.
        if (ok && dpi > 0)
            return dpi / 96.0;
    }
    return 1.0;
}

std::vector<ScreenInfo> X11WindowSystem::screens() {
    std::vector<ScreenInfo> result;
    if (!connected())
        return result;
    // The resource holds for the whole display, so it is read once and every monitor gets the same
    // scale.
    const double scale = backingScale();
    if (_randrMonitors) {
        // The 1 asks for active monitors only.
        const auto monitors = own(xcb_randr_get_monitors_reply(
            _connection, xcb_randr_get_monitors(_connection, _screen->root, 1), nullptr));
        if (monitors) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* monitor = it.data;
                ScreenInfo screen;
                if (monitor->name != XCB_ATOM_NONE) {
                    // The name's atom doubles as the id. If looking up its text fails, the id is
                    // kept and the name stays empty.
                    screen.displayId = monitor->name;
                    const auto name = own(xcb_get_atom_name_reply(
                        _connection, xcb_get_atom_name(_connection, monitor->name), nullptr));
                    if (name)
                        screen.name = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                                        xcb_get_atom_name_name_length(name.get()));
                }
                screen.frame = QRect(monitor->x, monitor->y, monitor->width, monitor->height);
                screen.primary = monitor->primary;
                screen.backingScale = scale;
                result.push_back(screen);
            }
        }
    }
    // Also reached when the monitor request failed or listed nothing, so a connected display
    // yields at least one entry.
    if (result.empty()) {
        // Without RandR monitors the X screen is the one monitor, named by its root.
        result.push_back({_screen->root, QStringLiteral("Screen %1").arg(_screenNumber),
                          QRect(0, 0, _screen->width_in_pixels, _screen->height_in_pixels), true,
                          scale});
    }
    return result;
}

// Both sources run bottom to top, but they hold different windows: the window manager's list names
// client windows, while the root's children include its frames and override-redirect windows.
std::vector<xcb_window_t> X11WindowSystem::stackingBottomToTop() {
    const auto stacking = own(
        xcb_get_property_reply(_connection,
                               xcb_get_property(_connection, 0, _screen->root, _clientListStacking,
                                                XCB_ATOM_WINDOW, 0, propertyWords),
                               nullptr));
    // An empty list counts as missing and leads to the root's children as well.
    if (stacking && stacking->format == 32 && xcb_get_property_value_length(stacking.get()) > 0) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(stacking.get()));
        // The length is in bytes and an id takes 4, so 12 bytes give 3 ids. They are copied into
        // the vector before the reply is freed.
        return {ids, ids + xcb_get_property_value_length(stacking.get()) / 4};
    }
    const auto tree =
        own(xcb_query_tree_reply(_connection, xcb_query_tree(_connection, _screen->root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::optional<std::vector<WindowDescription>> X11WindowSystem::windowsFrontToBack() {
    if (!connected())
        return std::nullopt;
    dropQueuedEvents();
    const std::vector<xcb_window_t> ids = stackingBottomToTop();
    // The cookies of one window's five requests, kept with its id so that the replies can be
    // matched to it later.
    struct Pending {
        xcb_window_t id;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t type;
        xcb_get_property_cookie_t opacity;
    };
    // Ask for everything first, then collect: one round trip for the whole list.
    std::vector<Pending> pending;
    pending.reserve(ids.size());
    for (const xcb_window_t id : ids) {
        // Geometry positions are relative to the parent, often a window manager's frame, so the
        // window's own corner (0, 0) is translated to root coordinates to get its true place.
        pending.push_back(
            {id, xcb_get_window_attributes(_connection, id), xcb_get_geometry(_connection, id),
             xcb_translate_coordinates(_connection, id, _screen->root, 0, 0),
             xcb_get_property(_connection, 0, id, _windowType, XCB_ATOM_ATOM, 0, 32),
             xcb_get_property(_connection, 0, id, _opacity, XCB_ATOM_CARDINAL, 0, 1)});
    }
    std::vector<WindowDescription> windows;
    // Walking backwards turns the bottom-to-top list into the front-most-first order that the
    // interface promises.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        // All five replies are fetched before any is judged. One left unfetched because of an
        // early continue would stay in the connection's memory until it closes.
        const auto attributes =
            own(xcb_get_window_attributes_reply(_connection, it->attributes, nullptr));
        const auto geometry = own(xcb_get_geometry_reply(_connection, it->geometry, nullptr));
        const auto origin = own(xcb_translate_coordinates_reply(_connection, it->origin, nullptr));
        const auto type = own(xcb_get_property_reply(_connection, it->type, nullptr));
        const auto opacity = own(xcb_get_property_reply(_connection, it->opacity, nullptr));
        if (!attributes || !geometry || !origin)
            continue; // gone meanwhile
        WindowDescription window;
        window.id = it->id;
        window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.overrideRedirect = attributes->override_redirect;
        // Without the property the format is 0 and the window keeps its default kind, normal.
        if (type && type->format == 32)
            window.kind = kindOf(type.get());
        if (opacity && opacity->format == 32 && xcb_get_property_value_length(opacity.get()) >= 4) {
            const uint32_t value =
                *static_cast<const uint32_t*>(xcb_get_property_value(opacity.get()));
            // The property spans the full 32-bit range: 0xFFFFFFFF becomes 1.0 and 0x7FFFFFFF
            // about 0.5. A window without it keeps an empty opacity, so callers can tell "unset"
            // from "opaque".
            window.opacity = double(value) / double(UINT32_MAX);
        }
        windows.push_back(window);
    }
    return windows;
}

// Types come in the client's order of preference; the first standard one decides (vendor
// types such as _KDE_NET_WM_WINDOW_TYPE_OVERRIDE are passed over). None: a normal window.
WindowKind X11WindowSystem::kindOf(xcb_get_property_reply_t* type) const {
    // The caller must have checked for format 32, because the value is read as 4-byte atoms. A
    // list of a vendor type, dialog and normal gives dialog.
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(type));
    const int count = xcb_get_property_value_length(type) / 4;
    for (int i = 0; i < count; ++i) {
        if (types[i] == _typeNormal)
            return WindowKind::normal;
        if (types[i] == _typeDialog)
            return WindowKind::dialog;
        if (std::find(_otherTypes.begin(), _otherTypes.end(), types[i]) != _otherTypes.end())
            return WindowKind::other;
    }
    return WindowKind::normal;
}

// A running compositor owns the selection named after its screen. It is asked anew for each grab,
// since compositors can start or stop while the connection lives.
bool X11WindowSystem::compositorRunning() {
    if (!_composite || _compositorSelection == XCB_ATOM_NONE)
        return false;
    const auto owner = own(xcb_get_selection_owner_reply(
        _connection, xcb_get_selection_owner(_connection, _compositorSelection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<WindowImage> X11WindowSystem::grabWindow(const WindowDescription& window) {
    // The frame is the one in the caller's description and is not read again, so a window that has
    // moved since is grabbed at its old place.
    if (!connected() || window.frame.isEmpty())
        return std::nullopt;
    dropQueuedEvents();
    if (compositorRunning()) {
        // This can fail although a compositor runs, for instance when it does not redirect this
        // window or the frame reaches outside the pixmap. The screen is tried then.
        if (auto grabbed = grabFromCompositor(window))
            return grabbed;
    }
    return grabFromScreen(window);
}

// The root's child that holds `window`: the window itself, or the window manager's frame
// around it.
std::optional<xcb_window_t> X11WindowSystem::topLevelOf(xcb_window_t window) {
    xcb_window_t topLevel = window;
    // For a client inside one frame, the first pass moves to the frame and the second finds the
    // root as its parent and stops. If the limit runs out first, the result may not be a child of
    // the root, and framesAbove then finds no match and returns none.
    for (int depth = 0; depth < maxAncestors; ++depth) {
        const auto tree =
            own(xcb_query_tree_reply(_connection, xcb_query_tree(_connection, topLevel), nullptr));
        if (!tree)
            return std::nullopt;
        // A parent of none means that the window is itself a root.
        if (tree->parent == _screen->root || tree->parent == XCB_WINDOW_NONE)
            break;
        topLevel = tree->parent;
    }
    return topLevel;
}

std::optional<std::vector<QRect>> X11WindowSystem::framesAbove(const WindowDescription& window) {
    if (!connected())
        return std::nullopt;
    dropQueuedEvents();
    const std::optional<xcb_window_t> topLevel = topLevelOf(window.id);
    const auto tree =
        own(xcb_query_tree_reply(_connection, xcb_query_tree(_connection, _screen->root), nullptr));
    if (!topLevel || !tree)
        return std::nullopt;
    // The root's children come bottom to top, frames and override-redirect windows alike.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const int at = int(std::find(children, children + count, *topLevel) - children);
    // The two tree requests are separate, so the window may have been closed or reparented in
    // between; its place in the stack is unknown then.
    if (at == count)
        return std::nullopt;
    struct Pending {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Pending> pending;
    // Going down from the top gives front-most first. With five children and the window at index
    // 2, indexes 4 and 3 are asked.
    for (int i = count - 1; i > at; --i)
        pending.push_back({xcb_get_window_attributes(_connection, children[i]),
                           xcb_get_geometry(_connection, children[i])});
    std::vector<QRect> frames;
    for (const Pending& above : pending) {
        const auto attributes =
            own(xcb_get_window_attributes_reply(_connection, above.attributes, nullptr));
        const auto geometry = own(xcb_get_geometry_reply(_connection, above.geometry, nullptr));
        // Input-only windows have no pixels and hide nothing, however large they are.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        // For a child of the root, x and y already are root coordinates of the border's outer
        // corner, while width and height leave the border out. A window 100 wide with a border of
        // 2 covers 104.
        const int border = geometry->border_width;
        frames.push_back(QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                               geometry->height + 2 * border));
    }
    return frames;
}

// The compositor keeps each top-level window's pixels off screen, whole and unobscured.
std::optional<WindowImage> X11WindowSystem::grabFromCompositor(const WindowDescription& window) {
    const std::optional<xcb_window_t> found = topLevelOf(window.id);
    if (!found)
        return std::nullopt;
    const xcb_window_t topLevel = *found;
    const auto geometry =
        own(xcb_get_geometry_reply(_connection, xcb_get_geometry(_connection, topLevel), nullptr));
    const auto origin = own(xcb_translate_coordinates_reply(
        _connection, xcb_translate_coordinates(_connection, topLevel, _screen->root, 0, 0),
        nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    const xcb_pixmap_t pixmap = xcb_generate_id(_connection);
    // Naming the pixmap has no reply, so the checked form is used to wait for the server's verdict
    // before the id is read from. After an error no pixmap exists and there is nothing to free.
    xcb_generic_error_t* error = xcb_request_check(
        _connection, xcb_composite_name_window_pixmap_checked(_connection, topLevel, pixmap));
    if (error) {
        std::free(error); // not redirected: the compositor does not keep this one
        return std::nullopt;
    }
    // The pixmap starts at the outer corner of the top-level window's border.
    const QPoint pixmapOrigin = QPoint(origin->dst_x, origin->dst_y) -
                                QPoint(geometry->border_width, geometry->border_width);
    // The client usually sits inside a larger frame. With the top-level's inner corner at (100,
    // 100) and a border of 2, the pixmap starts at (98, 98), so a client at (105, 130) is read
    // from (7, 32).
    const QPoint offset = window.frame.topLeft() - pixmapOrigin;
    std::optional<QImage> pixels =
        image(pixmap, offset.x(), offset.y(), window.frame.width(), window.frame.height());
    // Released before the result is tested, so that a failed read does not leave the pixmap on the
    // server until the connection closes.
    xcb_free_pixmap(_connection, pixmap);
    if (!pixels)
        return std::nullopt;
    return WindowImage{*pixels, window.frame, true};
}

std::optional<WindowImage> X11WindowSystem::grabFromScreen(const WindowDescription& window) {
    // The server refuses to read outside the root, so the frame is clipped first. On a 1920 pixel
    // wide screen a frame at x 1800 and 400 wide keeps 120 columns, and the returned frame is this
    // smaller one.
    const QRect visible =
        window.frame & QRect(0, 0, _screen->width_in_pixels, _screen->height_in_pixels);
    if (visible.isEmpty())
        return std::nullopt;
    std::optional<QImage> pixels =
        image(_screen->root, visible.x(), visible.y(), visible.width(), visible.height());
    if (!pixels)
        return std::nullopt;
    // The last field keeps its default, false: these pixels include whatever covers the window.
    return WindowImage{*pixels, visible};
}

std::optional<QImage> X11WindowSystem::image(xcb_drawable_t drawable, int x, int y, int width,
                                             int height) {
    // The all-ones mask asks for every bit plane. Positions are cut to 16 bits, as the protocol
    // carries them.
    const auto reply = own(xcb_get_image_reply(
        _connection,
        xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), UINT32_MAX),
        nullptr));
    if (!reply)
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(_connection);
    // Depth and storage size differ: pixels of depth 24 commonly take 32 bits. A depth that the
    // server does not list leaves 0 and is refused below.
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == reply->depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    // 24- and 32-bit visuals in the machine's byte order are blue, green, red, pad.
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return std::nullopt;
    const qsizetype stride = qsizetype(width) * 4;
    // Guards the copy below, which would read past the end of a shorter reply.
    if (xcb_get_image_data_length(reply.get()) < stride * height)
        return std::nullopt;
    QImage pixels(width, height, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply.get());
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(pixels.scanLine(row));
        std::memcpy(line, data + row * stride, size_t(stride));
        // The fourth byte is undefined padding or the window's own alpha, while Format_RGB32
        // expects it to be 0xFF. So 0x00336699 becomes 0xFF336699, and translucent windows come
        // out opaque.
        for (int column = 0; column < width; ++column)
            line[column] |= 0xFF000000u;
    }
    return pixels;
}

} // namespace

// Returns an object even when the display cannot be reached; callers notice it from the results of
// the calls.
std::shared_ptr<WindowSystem> createX11WindowSystem(const QByteArray& display) {
    return std::make_shared<X11WindowSystem>(display);
}

} // namespace tarvelo::platform
