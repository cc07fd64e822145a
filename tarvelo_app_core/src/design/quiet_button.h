#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>
#include <functional>

namespace tarvelo::app_core::design {

// A plain text button for the lesser choice beside a primary button ("Skip", "Not now").
class ObQuietButton : public QAbstractButton {
    Q_OBJECT
public:
    ObQuietButton(const LivePalette& palette, const QString& label, std::function<void()> onPressed,
                  QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    OnboardingPalette _palette;
};

} // namespace tarvelo::app_core::design
