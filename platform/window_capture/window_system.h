#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace tarvelo::platform {

// Coordinates are those of the X root window: pixels, origin at the top-left of the whole
// display, y growing downward.

// One monitor.
struct ScreenInfo {
    std::optional<quint32> displayId; // stable while the monitor is there; none when unnamed
    QString name;
    QRect frame;
    bool primary = false;
    double backingScale = 1.0; // pixels per point
};

enum class WindowKind { normal, dialog, other };

// One top-level window as the window list describes it.
struct WindowDescription {
    quint32 id = 0;
    QRect frame;
    bool viewable = false; // mapped, and so are its ancestors
    bool overrideRedirect = false;
    WindowKind kind = WindowKind::normal;
    std::optional<double> opacity; // 0..1, when the window sets one
};

// A window's pixels and the part of the window they show.
struct WindowImage {
    QImage image;
    QRect frame;
    // Taken from the window's own pixmap, so windows above it did not cover any of it; else
    // taken from the screen, where they do.
    bool unobscured = false;
};

// The display's pointer, monitors, windows and window images. Every call may block on the
// display server for a few milliseconds; any thread, also several at once.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // True when the pointer is only known from a picture of the screen (a desktop portal's),
    // which takes a few hundred milliseconds: read it on a worker then.
    virtual bool pointerNeedsPicture() const { return false; }
    // None when the display cannot be reached.
    virtual std::optional<QPoint> pointer() = 0;
    // In the display's order; empty when the display cannot be reached.
    virtual std::vector<ScreenInfo> screens() = 0;
    // Front-most first; none when the list cannot be read.
    virtual std::optional<std::vector<WindowDescription>> windowsFrontToBack() = 0;
    // None when the window cannot be captured (gone, unmapped, off every screen).
    virtual std::optional<WindowImage> grabWindow(const WindowDescription& window) = 0;
    // The frames of the viewable windows stacked above `window` (window-manager frames and
    // override-redirect windows such as menus included), front-most first; none when the
    // stacking cannot be read.
    virtual std::optional<std::vector<QRect>> framesAbove(const WindowDescription& window) = 0;
};

} // namespace tarvelo::platform
