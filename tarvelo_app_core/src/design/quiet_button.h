#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QAbstractButton>
#include <functional>

namespace tarvelo::app_core::design {

// A plain text button for the lesser choice beside a primary button ("Skip", "Not now").
class ObQuietButton : public QAbstractButton {
    Q_OBJECT
public:
    ObQuietButton(const OnboardingPalette& palette, const QString& label,
                  std::function<void()> onPressed, QWidget* parent = nullptr);

    void setChromePalette(const OnboardingPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingPalette _palette;
};

} // namespace tarvelo::app_core::design
