#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/review/review_controller.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace tarvelo::review {

// One side of the review card. The controller changes a card in place as its sentence and
// meaning arrive; setCard() rebuilds the side only when what it shows has changed. Main
// thread.
class ReviewCardFace : public QWidget {
    Q_OBJECT
public:
    void setCard(const app_core::ReviewController::Card& card);

protected:
    ReviewCardFace(const app_core::design::LivePalette& palette, QWidget* parent);

    // Fills `column` for `card`, which is never null.
    virtual void build(QVBoxLayout* column, const app_core::ReviewCardModel& card) = 0;

    // The parts a face builds follow `_live` themselves.
    const app_core::design::LivePalette& _live;
    app_core::design::OnboardingPalette _palette;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyGround();
    void rebuild();

    app_core::ReviewController::Card _card;
    QString _shown;
    QWidget* _content = nullptr;
};

// The prompt: the saved sentence with the word marked once it has come, else the word.
class ReviewFrontFace : public ReviewCardFace {
    Q_OBJECT
public:
    explicit ReviewFrontFace(const app_core::design::LivePalette& palette,
                             QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column, const app_core::ReviewCardModel& card) override;
};

// The meaning, the sentence, the word's origin and the four rating buttons.
class ReviewBackFace : public ReviewCardFace {
    Q_OBJECT
public:
    using Rate = std::function<void(api::Rating)>;

    ReviewBackFace(const app_core::design::LivePalette& palette, Rate rate,
                   QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column, const app_core::ReviewCardModel& card) override;

private:
    Rate _rate;
};

} // namespace tarvelo::review
