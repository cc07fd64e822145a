#pragma once

#include "tarvelo_api/src/context.h"
#include "tarvelo_api/src/explanation.h"
#include "tarvelo_api/src/review.h"
#include "tarvelo_app_core/src/review/review_resolve.h"

#include <optional>

namespace tarvelo::app_core {

// What the review screen shows.
enum class ReviewPhase { loading, signedOut, card, done, allCaughtUp, nothingCaptured, error };

// One card of a review session. Owned and changed by the review controller; screens read it.
struct ReviewCardModel {
    explicit ReviewCardModel(api::DueCard card)
        : card(std::move(card)) {}

    api::DueCard card;
    // The word's latest saved sentence.
    std::optional<api::ContextView> context;
    // The context fetch has finished, with or without a sentence.
    bool contextLoaded = false;
    // Set only while the status is ready.
    std::optional<api::WordExplanation> explanation;
    MeaningStatus meaningStatus = MeaningStatus::loading;
    // The card's loading has begun; it runs once.
    bool loadStarted = false;

    bool hasContext() const { return context && !context->contextText.isEmpty(); }
};

} // namespace tarvelo::app_core
