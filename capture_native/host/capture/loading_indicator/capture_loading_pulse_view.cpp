/*
 * Animates the mark by repainting on a timer tick. Ticks only request a repaint; the opacities
 * come from the elapsed clock, so late or dropped ticks do not slow the pulse. Whether the timer
 * is active decides between pulsing and resting.
 */
#include "capture_native/host/capture/loading_indicator/capture_loading_pulse_view.h"

#include <QPainter>

namespace tarvelo::host {
namespace {

constexpr int kFrameIntervalMs = 16;

} // namespace

VeskPulseView::VeskPulseView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _pulse.setInterval(kFrameIntervalMs);
    _pulse.setTimerType(Qt::PreciseTimer);
    connect(&_pulse, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void VeskPulseView::setAccent(std::optional<QColor> accent) {
    _accent = std::move(accent);
    update();
}

QColor VeskPulseView::strokeColor() const {
    return _accent.value_or(palette().color(QPalette::PlaceholderText));
}

void VeskPulseView::startAnimating() {
    rebuildArcs();
    _clock.start();
    _pulse.start();
    update();
}

void VeskPulseView::stopAnimating() {
    _pulse.stop();
    // No tick follows to repaint the arcs at rest, so one repaint is requested here.
    update();
}

double VeskPulseView::arcOpacity(int arc) const {
    if (!_pulse.isActive())
        return kRestingOpacity;
    return pulseOpacity(arc, double(_clock.nsecsElapsed()) / 1e9);
}

void VeskPulseView::rebuildArcs() {
    // When the size is too small to fit, `_mark` keeps its earlier arcs; before any successful fit
    // these are empty paths.
    if (std::optional<FittedMark> fitted = fitMark(size()))
        _mark = std::move(*fitted);
}

void VeskPulseView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuildArcs();
}

void VeskPulseView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(strokeColor(), _mark.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (int i = 0; i < kMarkArcCount; ++i) {
        painter.setOpacity(arcOpacity(i));
        painter.strokePath(_mark.arcs[size_t(i)], pen);
    }
}

} // namespace tarvelo::host
