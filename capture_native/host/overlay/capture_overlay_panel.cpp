#include "capture_native/host/overlay/capture_overlay_panel.h"

#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/capture/window_placement/window_placement.h"
#include "capture_native/host/overlay/overlay_geometry.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::host {
namespace {

constexpr double kCornerRadius = 16;

QPainterPath cardShape(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    return path;
}

} // namespace

CaptureOverlayPanel::CaptureOverlayPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(QStringLiteral("Tarvelo"));
    setFocusPolicy(Qt::ClickFocus);
    resize(int(kOverlayWidth), 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _windowId = quint32(winId());
    registerOwnWindow(_windowId);
}

CaptureOverlayPanel::~CaptureOverlayPanel() {
    unregisterOwnWindow(_windowId);
}

void CaptureOverlayPanel::setContent(QWidget* content) {
    if (QWidget* previous = _content.data()) {
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    _content = content;
    layout()->addWidget(content);
    // A panel already on screen would show its new content only on the next turn.
    content->show();
}

int CaptureOverlayPanel::fittingHeight() const {
    if (!_content)
        return 220;
    QLayout* inner = _content->layout();
    if (inner) {
        inner->activate();
        if (inner->hasHeightForWidth())
            return inner->totalHeightForWidth(int(kOverlayWidth));
        return inner->totalSizeHint().height();
    }
    return _content->sizeHint().height();
}

void CaptureOverlayPanel::setWash(const QColor& wash) {
    _wash = wash;
    _wash.setAlphaF(1.0f);
    update();
}

QColor CaptureOverlayPanel::edgeFor(const QColor& wash) {
    return wash.lightness() >= 128 ? wash.darker(135) : wash.lighter(190);
}

void CaptureOverlayPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (onCancel)
            onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaptureOverlayPanel::mousePressEvent(QMouseEvent* event) {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        _dragging = true;
        _dragOffset = event->globalPosition().toPoint() - placedFrame(*this).topLeft();
    }
    event->accept();
}

void CaptureOverlayPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging)
        return;
    const QPoint corner = event->globalPosition().toPoint() - _dragOffset;
    setPlacedFrame(*this, QRect(corner, size()));
    move(corner);
}

void CaptureOverlayPanel::mouseReleaseEvent(QMouseEvent*) {
    _dragging = false;
}

void CaptureOverlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor there is no translucency: the rounded shape comes from a mask,
    // drawn pixel by pixel without smoothing, so what is outside it shows the window
    // beneath and what is inside it is painted.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(cardShape(QRectF(rect())));
    painter.end();
    setMask(shape);
}

void CaptureOverlayPanel::paintEvent(QPaintEvent*) {
    // Every pixel the mask keeps gets the wash; a smoothed edge would blend it with the
    // window's own background, a dark fringe on a dark desktop.
    QPainter painter(this);
    painter.fillRect(rect(), _wash);
    painter.setPen(QPen(edgeFor(_wash), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cardShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

} // namespace tarvelo::host
