#pragma once

#include "capture_native/host/capture/loading_indicator/capture_loading_pulse_view.h"
#include "capture_native/host/capture/palette/overlay_palette.h"

#include <QRect>
#include <QWidget>
#include <optional>

namespace tarvelo::host {

inline constexpr QSize kLoadingPanelSize{96, 88};

// Where the panel sits on a screen whose free area (without panels and docks) is
// `available`: centred, raised by 8 % of the free height, kept inside it vertically with
// the bottom edge winning when it does not fit. No screen: a 1440 x 900 one at the origin.
QRect loadingPanelFrame(std::optional<QRect> available);

// The loading indicator's window: a small frameless panel above every other window with
// the pulsing mark in it. It never takes focus, lets every click through to the window
// underneath and is one of Tarvelo's own windows, which a capture never takes. Main thread.
class CaptureLoadingPanel : public QWidget {
    Q_OBJECT
public:
    CaptureLoadingPanel();
    ~CaptureLoadingPanel() override;

    // Border, wash and mark in the palette's colours.
    void applyPalette(const OverlayPalette& palette);
    // Shows it in front on the screen the pointer is on, else the primary screen.
    void showOnPointerScreen();
    VeskPulseView& pulse() { return *_pulse; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VeskPulseView* _pulse;
    QColor _edge;
    QColor _tint;
    quint32 _windowId = 0;
};

} // namespace tarvelo::host
