#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_app_core/src/design/palette.h"

#include <QAbstractButton>

namespace tarvelo::review {

// The rating's status colour; blended 45 % towards white in the dark palette.
QColor ratingColor(api::Rating rating, bool dark);

// One of the four rating buttons under a card's back: its digit as a key cap and its name.
// It never takes the keyboard focus, so the screen keeps every key. Main thread.
class RatingButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 56;

    RatingButton(const app_core::design::OnboardingPalette& palette, api::Rating rating,
                 QWidget* parent = nullptr);

    api::Rating rating() const { return _rating; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    api::Rating _rating;
};

} // namespace tarvelo::review
