/*
 * Turns the tally of a load run into printed figures and checks the store against it. The
 * confirmed and stored writes are compared as sets of keys, which shows what was lost. A set hides
 * duplicates, so the word and repetition totals are compared with the set sizes to show what was
 * applied twice. The stored side has to be read after the run, since it takes two separate queries
 * and a third for the totals.
 */
#include "backend/app/tests/load/load_report.h"

#include <algorithm>
#include <cstdio>

namespace tarvelo::backend::testing {
namespace {

// Takes the values by copy, because sorting must not disturb the caller's tally.
double percentile(std::vector<double> values, double p) {
    // Also keeps size() - 1 below from wrapping round to a huge index.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is p times the count, rounded down: four values at 0.5 give index 2, the third
    // smallest. The min keeps p = 1 inside the vector.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// The query must name its one column "v". Equal values fall together in the set.
std::set<std::string> column(storage::Database& database, const std::string& sql) {
    std::set<std::string> values;
    database.transaction([&](storage::Transaction& tx) {
        for (const auto& row : tx.query(sql))
            values.insert(row.text("v"));
    });
    return values;
}

// Looks one way only: stored ids that nobody confirmed are not counted here.
std::size_t missing(const std::set<std::string>& confirmed, const std::set<std::string>& stored) {
    return static_cast<std::size_t>(std::count_if(
        confirmed.begin(), confirmed.end(), [&](const auto& id) { return !stored.contains(id); }));
}

} // namespace

int printLoad(const std::string& name, const LoadTally& tally, double seconds) {
    std::size_t requests = 0;
    int errors = 0;
    std::printf("%s, %.0f s\n", name.c_str(), seconds);
    // The loop follows the latencies, so an operation needs an entry there for its errors to be
    // printed and added to the total.
    for (const auto& [operation, latencies] : tally.latencies) {
        const auto failed = tally.errors.find(operation);
        const int count = failed == tally.errors.end() ? 0 : failed->second;
        requests += latencies.size();
        errors += count;
        std::printf("  %-7s %8zu requests  p50 %7.2f ms  p99 %7.2f ms  errors %d\n",
                    operation.c_str(), latencies.size(), percentile(latencies, 0.5),
                    percentile(latencies, 0.99), count);
    }
    std::printf("  total   %.0f requests/s, %d errors, %zu wrong answers, %d passed over to "
                "another process\n",
                requests / seconds, errors, tally.wrongAnswers.size(), tally.passedOver);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, tally.wrongAnswers.size()); ++i)
        std::printf("  wrong: %s\n", tally.wrongAnswers[i].c_str());
    return errors;
}

StoredWrites storedWrites(storage::Database& database) {
    StoredWrites stored;
    // The key must be built just as in the tally's claims, or every confirmed claim would look
    // lost.
    stored.claims = column(database, "SELECT install_id || '/' || client_row_id AS v FROM claims");
    stored.reviews = column(database, "SELECT event_id AS v FROM review_events");
    database.transaction([&](storage::Transaction& tx) {
        const auto row = tx.single("SELECT COUNT(*) AS n, SUM(reps) AS reps FROM words");
        stored.words = row->integer("n");
        // SUM over an empty table is NULL, which is read as 0.
        stored.reps = row->optionalInteger("reps").value_or(0);
    });
    return stored;
}

std::vector<std::string> lostOrDoubled(const LoadTally& tally, const StoredWrites& stored,
                                       bool exact) {
    std::vector<std::string> faults;
    if (const auto lost = missing(tally.claims, stored.claims))
        faults.push_back(std::to_string(lost) + " confirmed claims are not stored");
    if (const auto lost = missing(tally.reviews, stored.reviews))
        faults.push_back(std::to_string(lost) + " confirmed reviews are not stored");
    // One claim makes one word. With 100 distinct claims and 101 words, a claim was carried out
    // twice although its key is in the set once.
    if (stored.words != static_cast<std::int64_t>(stored.claims.size()))
        faults.push_back(std::to_string(stored.claims.size()) + " claims made " +
                         std::to_string(stored.words) + " words");
    // The same check for reviews: a rating applied twice raises reps but adds no event id.
    if (stored.reps != static_cast<std::int64_t>(stored.reviews.size()))
        faults.push_back(std::to_string(stored.reviews.size()) + " reviews counted " +
                         std::to_string(stored.reps) + " times");
    // Comparing sizes is enough, because the checks above already report confirmed writes that are
    // missing. If none are and the sizes agree, the sets are equal.
    if (exact && (stored.claims.size() != tally.claims.size() ||
                  stored.reviews.size() != tally.reviews.size()))
        faults.push_back("the store holds writes nobody was told of");
    std::printf("  confirmed claims %zu, stored %zu (words %lld); confirmed reviews %zu, stored "
                "%zu (reps %lld): %s\n",
                tally.claims.size(), stored.claims.size(), static_cast<long long>(stored.words),
                tally.reviews.size(), stored.reviews.size(), static_cast<long long>(stored.reps),
                faults.empty() ? "each once" : "MISMATCH");
    for (const std::string& fault : faults)
        std::printf("  %s\n", fault.c_str());
    return faults;
}

} // namespace tarvelo::backend::testing
