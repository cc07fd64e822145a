/*
 * Holds the two fixed colour sets and picks one by the appearance's current state. Each set is a
 * function-local static, built on first use, and resolve() hands out a copy, so a caller's palette
 * does not follow a later change.
 */
#include "capture_native/host/capture/palette/overlay_palette.h"

#include "platform/appearance/appearance.h"

namespace tarvelo::host {
namespace {

// Components run from 0 to 1, not 0 to 255.
QColor rgba(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

} // namespace

const OverlayPalette& OverlayPalette::light() {
    // The initialisers must keep the order of the struct's fields. `divider`, `rule`, `saveEdge`
    // and `activeBg` share one base colour and differ only in opacity.
    static const OverlayPalette palette{
        .tint = rgba(0.9647, 0.949, 0.9255, 0.72),
        .edge = rgba(1.0, 0.9843, 0.9608, 0.58),
        .ink = rgba(0.1412, 0.1098, 0.0902, 1.0),
        .ink2 = rgba(0.4157, 0.3569, 0.3137, 1.0),
        .ink3 = rgba(0.4471, 0.3961, 0.3529, 1.0),
        .divider = rgba(0.2431, 0.1765, 0.1333, 0.14),
        .rule = rgba(0.2431, 0.1765, 0.1333, 0.34),
        .saveEdge = rgba(0.2431, 0.1765, 0.1333, 0.4),
        .activeFg = rgba(0.1725, 0.1294, 0.102, 1.0),
        .activeBg = rgba(0.2431, 0.1765, 0.1333, 0.1),
        .accent = rgba(0.3922, 0.2902, 0.251, 1.0),
        .alert = rgba(0.5412, 0.1647, 0.1176, 1.0),
    };
    return palette;
}

const OverlayPalette& OverlayPalette::dark() {
    // Here too those four share a base, but `rule` (0.4) is more opaque than `saveEdge` (0.3), the
    // reverse of the light set.
    static const OverlayPalette palette{
        .tint = rgba(0.1333, 0.102, 0.0824, 0.7),
        .edge = rgba(1.0, 0.9725, 0.9412, 0.16),
        .ink = rgba(0.9451, 0.9176, 0.8784, 1.0),
        .ink2 = rgba(0.7686, 0.7098, 0.6549, 1.0),
        .ink3 = rgba(0.6392, 0.5765, 0.5176, 1.0),
        .divider = rgba(0.9412, 0.9137, 0.8784, 0.12),
        .rule = rgba(0.9412, 0.9137, 0.8784, 0.4),
        .saveEdge = rgba(0.9412, 0.9137, 0.8784, 0.3),
        .activeFg = rgba(0.9647, 0.9373, 0.902, 1.0),
        .activeBg = rgba(0.9412, 0.9137, 0.8784, 0.12),
        .accent = rgba(0.902, 0.7686, 0.6078, 1.0),
        .alert = rgba(0.9098, 0.5922, 0.5412, 1.0),
    };
    return palette;
}

OverlayPalette OverlayPalette::resolve(const platform::Appearance& appearance) {
    return appearance.isDark() ? dark() : light();
}

} // namespace tarvelo::host
