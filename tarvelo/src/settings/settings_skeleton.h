#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QWidget>

class QVariantAnimation;

namespace tarvelo::settings {

// Three placeholder cards shown while the signed-in account has not arrived; the
// placeholders pulse between 45 % and 100 % opacity, 1.5 s each way.
class SettingsSkeleton : public QWidget {
    Q_OBJECT
public:
    SettingsSkeleton(const app_core::design::OnboardingPalette& palette, QWidget* parent = nullptr);

    qreal pulse() const { return _pulse; }
    QSize sizeHint() const override { return {600, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    qreal _pulse = 1;
    QVariantAnimation* _animation;
};

} // namespace tarvelo::settings
