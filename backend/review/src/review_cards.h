#pragma once

#include "backend/scheduling/src/scheduler.h"
#include "backend/storage/src/database.h"
#include "tarvelo_api/src/review.h"

#include <string>

namespace tarvelo::backend::review {

// Review against the words' stored cards, inside the caller's transaction.
namespace review_cards {

// The account's words not deleted: the rated ones due by `now` (earliest first) and the
// ones never rated (oldest first).
api::DueReviews due(storage::Transaction& tx, const std::string& accountId, std::int64_t now);

struct Applied {
    api::SyncEventResult result;
    // The event id was settled before for the same word: nothing changed.
    bool replay = false;
};

// Settles one rating once: a known event id for the same word is a replay answering the
// card as it stands, for another word "id_conflict"; a word the account lacks "not_found",
// a deleted one "unit_deleted". A new rating is scheduled at its own time, held between the
// card's last review and `now`, so offline ratings synced later count when they were made.
Applied apply(storage::Transaction& tx, const scheduling::Scheduler& scheduler,
              const std::string& accountId, const api::SyncEvent& event, std::int64_t now);

} // namespace review_cards
} // namespace tarvelo::backend::review
