#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>

namespace tarvelo::app_core::design {

// Progress through a sequence of steps: the current dot in accent, earlier ones faded
// accent, later ones in the hairline colour. The row is centred in the widget.
class ObStepDots : public QWidget {
    Q_OBJECT
public:
    ObStepDots(const LivePalette& palette, int count, int current, QWidget* parent = nullptr);

    void setCurrent(int current);

    // The colour of dot `index`.
    QColor dotColor(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    OnboardingPalette _palette;
    int _count;
    int _current;
};

} // namespace tarvelo::app_core::design
