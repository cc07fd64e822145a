#pragma once

#include "backend/app/tests/load/load_client.h"
#include "backend/storage/src/database.h"

#include <string>

namespace tarvelo::backend::testing {

// Prints requests per second, p50 and p99 per operation and the errors; answers the errors.
int printLoad(const std::string& name, const LoadTally& tally, double seconds);

// What a run left in the store.
struct StoredWrites {
    std::set<std::string> claims;  // install_id/client_row_id
    std::set<std::string> reviews; // event ids
    std::int64_t words = 0;
    std::int64_t reps = 0; // reviews the cards count
};
StoredWrites storedWrites(storage::Database& database);

// What is wrong with the store after a run, one line each; empty when every confirmed claim
// and review is there exactly once. With `exact`, nothing unconfirmed may be there either
// (a run without failures); otherwise a write whose answer was lost may be.
std::vector<std::string> lostOrDoubled(const LoadTally& tally, const StoredWrites& stored,
                                       bool exact);

} // namespace tarvelo::backend::testing
