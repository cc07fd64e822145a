#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>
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
    // Milliseconds since 1970; the client checks it and drops it.
    qint64 dueAt = 0;

    static DueCard fromJson(const Json& object);
    Json toJson() const;
    QString toString() const;
};

// The answer of `dueReviews`.
struct DueReviews {
    std::vector<DueCard> dueCards;
    std::vector<DueCard> newCards;
    // The backend's count of due cards, else the number of `dueCards`.
    qint64 dueCount = 0;

    static DueReviews fromJson(const Json& object);
    // "due", "new", "counts" {"due", "new"}.
    Json toJson() const;
};

// A card as the backend scheduled it after a rating. The client keeps nothing of it: reading
// it only checks its shape.
struct ProjectedCard {
    double stability = 0;
    double difficulty = 0;
    // Milliseconds since 1970.
    qint64 dueAt = 0;
    qint64 lastReviewAt = 0;
    qint64 reps = 0;
    qint64 lapses = 0;
    CardState state = CardState::review;

    static ProjectedCard fromJson(const Json& object);
    Json toJson() const;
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
    // Throws FormatException also for a rating outside 1–4.
    static SyncEvent fromJson(const Json& object);
};

// The backend's verdict on one synced event.
struct SyncEventResult {
    QString eventId;
    ReviewStatus status = ReviewStatus::error;
    std::optional<ProjectedCard> card;

    static SyncEventResult fromJson(const Json& object);
    // "card" only when set.
    Json toJson() const;
};

// The answer of `submitReview`; read to check its shape.
struct ReviewOutcome {
    bool replay = false;
    std::optional<ProjectedCard> card;

    static ReviewOutcome fromJson(const Json& object);
    // "card" only when set.
    Json toJson() const;
};

} // namespace tarvelo::api
