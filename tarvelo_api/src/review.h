#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <vector>

namespace tarvelo::api {

// One card to review.
struct DueCard {
    QString wordId;
    // The word as captured.
    QString surfaceUnit;
    QString targetLanguage;
    CardState state = CardState::review;
    bool isNew = false;

    static DueCard fromJson(const Json& object);
    QString toString() const;
};

// The answer of `dueReviews`.
struct DueReviews {
    std::vector<DueCard> dueCards;
    std::vector<DueCard> newCards;
    // The backend's count of due cards, else the number of `dueCards`.
    qint64 dueCount = 0;

    static DueReviews fromJson(const Json& object);
};

// A card as the backend scheduled it after a rating. Nothing of it is kept: reading it
// only checks its shape.
struct ProjectedCard {
    static void check(const Json& object);
};

// One review rating, sent at once or later from the offline queue.
struct SyncEvent {
    QString wordId;
    // Random, made by the reviewer; the backend settles each id once.
    QString eventId;
    Rating rating = Rating::good;
    // Milliseconds since 1970.
    qint64 clientReviewTs = 0;
    QString source;

    Json toJson() const;
};

// The backend's verdict on one synced event.
struct SyncEventResult {
    QString eventId;
    ReviewStatus status = ReviewStatus::error;

    static SyncEventResult fromJson(const Json& object);
};

// The answer of `submitReview`; read to check its shape.
struct ReviewOutcome {
    bool replay = false;

    static ReviewOutcome fromJson(const Json& object);
};

} // namespace tarvelo::api
