#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/review/review_controller.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tarvelo::app_core::design {
class FlipCard;
class ObKeyCap;
} // namespace tarvelo::app_core::design

namespace tarvelo::review {

class ProgressLine;
class ReviewBackFace;
class ReviewFrontFace;

// The card phase of the review: the progress row, the offline badge, the flip card and the
// key legend. Shows what the controller holds; flips and ratings go back to it. The
// controller outlives the view. Main thread.
class ReviewCardView : public QWidget {
    Q_OBJECT
public:
    ReviewCardView(const app_core::design::LivePalette& palette,
                   app_core::ReviewController& controller, QWidget* parent = nullptr);

    // Shows the controller's state as it is now.
    void refresh();

    // The tap target around the flip card.
    QWidget* card() const { return _tapTarget; }
    const app_core::design::FlipCard& flipCard() const { return *_flipCard; }

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();

    app_core::design::OnboardingPalette _palette;
    app_core::ReviewController& _controller;
    QLabel* _position;
    ProgressLine* _progress;
    QLabel* _offlinePill;
    QWidget* _badge;
    QWidget* _badgeDot;
    QLabel* _badgeText;
    QWidget* _tapTarget;
    ReviewFrontFace* _front;
    ReviewBackFace* _back;
    app_core::design::FlipCard* _flipCard;
    QWidget* _legendRule;
    QWidget* _rateLegend;
    QLabel* _flipLegend;
    QList<QLabel*> _legendTexts;
};

} // namespace tarvelo::review
