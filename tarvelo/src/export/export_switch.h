#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace tarvelo::exporting {

// The attribution switch: a 40 × 24 track whose 18-point knob slides from the left (off) to
// the right (on) in 120 ms, on the accent colour when on and the hairline colour when off.
// A checkable button: a tap flips it and emits toggled().
class ExportSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ExportSwitch(const app_core::design::LivePalette& palette, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
    // 0 at the left, 1 at the right.
    qreal _knob = 0;
    QVariantAnimation* _slide;
};

} // namespace tarvelo::exporting
