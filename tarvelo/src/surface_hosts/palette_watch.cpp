#include "tarvelo/src/surface_hosts/palette_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QVariantAnimation>

namespace tarvelo {

using app_core::design::OnboardingPalette;

namespace {

constexpr int kSwitchMs = 200;

const OnboardingPalette& applicationSet() {
    return OnboardingPalette::of(QGuiApplication::palette());
}

} // namespace

PaletteWatch::PaletteWatch()
    : QObject(QCoreApplication::instance())
    , _live(applicationSet())
    , _from(_live.palette())
    , _blend(new QVariantAnimation(this)) {
    _blend->setDuration(kSwitchMs);
    _blend->setStartValue(0.0);
    _blend->setEndValue(1.0);
    _blend->setEasingCurve(QEasingCurve::InOutQuad);
    connect(_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _live.setPalette(OnboardingPalette::blend(_from, applicationSet(), value.toReal()));
    });
    QCoreApplication::instance()->installEventFilter(this);
}

const app_core::design::LivePalette& PaletteWatch::live() {
    static PaletteWatch* const watch = new PaletteWatch;
    return watch->_live;
}

bool PaletteWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        follow();
    return false;
}

void PaletteWatch::follow() {
    // A new application palette of the same set changes none of the screens' colours.
    if (_blend->state() != QAbstractAnimation::Running &&
        _live.palette().background == applicationSet().background)
        return;
    // A switch back in the middle of one starts from the colours shown now.
    _from = _live.palette();
    _blend->stop();
    _blend->start();
}

} // namespace tarvelo
