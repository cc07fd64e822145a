/*
 * Places, shapes and paints the small window around the pulsing mark. The constructor creates the
 * native window and registers its id before the panel is ever shown, and the destructor takes the
 * id out again. Each show works out the frame afresh from the pointer's screen. One rounded
 * outline serves both the window mask and the painting, so the two agree.
 */
#include "capture_native/host/capture/loading_indicator/capture_loading_panel.h"

#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/capture/window_placement/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

namespace tarvelo::host {
namespace {

constexpr double kCornerRadius = 16;
constexpr QSize kMarkSize{44, 32};

QPainterPath panelShape(QRectF rect) {
    QPainterPath path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    return path;
}

// The pointer can lie on no screen, and there may be no primary one, so the first in the list is
// the last resort; null only when the list is empty.
QScreen* pointerScreen() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace

QRect loadingPanelFrame(std::optional<QRect> available) {
    // As a QRectF the bottom is top + height; QRect::bottom() would be one less. For 1440 x 900
    // the result is x = 720 - 48 = 672 and top = 450 - 44 - 72 = 334.
    const QRectF visible = available.value_or(QRect(0, 0, 1440, 900));
    const double width = kLoadingPanelSize.width();
    const double height = kLoadingPanelSize.height();
    const double x = visible.center().x() - width / 2;
    double top = visible.center().y() - height / 2 - 0.08 * visible.height();
    if (top < visible.top())
        top = visible.top();
    // Comes after the top clamp so that the bottom wins: with 80 units of height the top goes from
    // -10.4 to 0 and then to 80 - 88 = -8.
    if (top + height > visible.bottom())
        top = visible.bottom() - height;
    return QRect(int(std::lround(x)), int(std::lround(top)), kLoadingPanelSize.width(),
                 kLoadingPanelSize.height());
}

CaptureLoadingPanel::CaptureLoadingPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::X11BypassWindowManagerHint)
    , _pulse(new VeskPulseView(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // What a screen reader says while the pulse runs; the panel has no title to read.
    setAccessibleName(QStringLiteral("Capturing"));
    // The mask and the mark's position below are computed from this size, so it is set first.
    setFixedSize(kLoadingPanelSize);
    // Without a compositor there is no translucency: the rounded shape comes from a mask.
    setMask(QRegion(panelShape(rect()).toFillPolygon().toPolygon()));
    _pulse->setGeometry(QRect(
        QPoint((width() - kMarkSize.width()) / 2, (height() - kMarkSize.height()) / 2), kMarkSize));
    // winId() creates the native window if there is none yet, so the id exists before the first
    // show.
    _windowId = quint32(winId());
    registerOwnWindow(_windowId);
    applyPalette(OverlayPalette::light());
}

CaptureLoadingPanel::~CaptureLoadingPanel() {
    // Runs before the QWidget destructor destroys the native window the id belongs to.
    unregisterOwnWindow(_windowId);
}

void CaptureLoadingPanel::applyPalette(const OverlayPalette& palette) {
    _edge = palette.edge;
    _tint = palette.tint;
    _pulse->setAccent(palette.accent);
    update();
}

void CaptureLoadingPanel::showOnPointerScreen() {
    QScreen* screen = pointerScreen();
    showAt(*this,
           loadingPanelFrame(screen ? std::optional(screen->availableGeometry()) : std::nullopt));
}

void CaptureLoadingPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = panelShape(QRectF(rect()));
    // There is no blurred backdrop to lay the wash over, so the wash is laid on solid.
    QColor wash = _tint;
    wash.setAlphaF(1.0);
    painter.fillPath(shape, wash);
    painter.setPen(QPen(_edge, 1));
    // Inset by half a unit, so the 1-wide pen lies wholly inside the panel instead of half outside
    // it.
    painter.drawPath(panelShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

} // namespace tarvelo::host
