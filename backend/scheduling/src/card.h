#pragma once

#include <cstdint>
#include <optional>

namespace tarvelo::scheduling {

// The learner's answer to a card; the same values as the client's `Rating`.
enum class Rating { again = 1, hard = 2, good = 3, easy = 4 };

// Where a card is in its life; the same four states the client reads.
enum class CardState { isNew = 0, learning = 1, review = 2, relearning = 3 };

// Milliseconds since 1970-01-01 00:00 UTC.
using TimeMs = std::int64_t;

// One word's scheduling state, as stored between reviews.
struct Card {
    // Days until recall falls to 90%; 0 while the card is new.
    double stability = 0;
    // 1 (easy) to 10 (hard); 0 while the card is new.
    double difficulty = 0;
    CardState state = CardState::isNew;
    int reps = 0;
    int lapses = 0;
    // The learning or relearning step the card is on (0 in review).
    int step = 0;
    TimeMs dueAt = 0;
    // Absent until the first review.
    std::optional<TimeMs> lastReviewAt;

    friend bool operator==(const Card&, const Card&) = default;
};

// A card never reviewed, due at `now`.
Card newCard(TimeMs now);

} // namespace tarvelo::scheduling
