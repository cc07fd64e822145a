/*
 * Checks account deletion and the limits on metrics against a running backend. Requests go through
 * the app's client or plain HTTP, and the results are then read straight from the tables over a
 * second database connection. That way a row left behind shows up even if no route would return
 * it.
 */
#include "backend/app/tests/backend_fixture.h"
#include "backend/app/tests/database_dump.h"
#include "tarvelo_api/tests/outcome.h"

namespace tarvelo::backend::testing {
namespace {

using tarvelo::testing::outcomeOf;

class AccountDeletionTest : public BackendFixture {
protected:
    // An account with a row in every table that can hold one of it; answers its id.
    std::string fill(const std::string& email) {
        // The checks in this helper are EXPECT, because ASSERT works only in functions that return
        // void.
        const std::string token = signIn(email);
        auto api = client(token);
        const auto claimed = outcomeOf(api->claim(
            QStringLiteral("install"),
            {api::ClaimRow{QStringLiteral("r1"), QStringLiteral("gist"), QStringLiteral("en"),
                           api::ClaimContext{QStringLiteral("The gist of it."), {}, {}, {}, {}}}}));
        EXPECT_TRUE(claimed.value);
        // The review needs the word id that the claim answered, so the claim has to come first.
        EXPECT_TRUE(
            outcomeOf(api->submitReview({*claimed.value->front().wordId, QStringLiteral("e1"),
                                         api::Rating::good, nowMs.load(), QStringLiteral("app")}))
                .value);
        api::MetricBatch batch{QStringLiteral("install"),
                               QStringLiteral("linux"),
                               std::nullopt,
                               {api::MetricEvent{QStringLiteral("sync_attempted"), {}, 1, {}}}};
        EXPECT_TRUE(outcomeOf(api->postMetrics(batch)).value);
        // A code asked for again, still pending.
        EXPECT_EQ(call("POST", "/auth/email/start", Json{{"email", email}}).status, 200);
        const std::string id = outcomeOf(api->me()).value->id.toStdString();
        tokens[id] = token;
        return id;
    }

    // Session tokens by account id, not by email.
    std::map<std::string, std::string> tokens;
};

TEST_F(AccountDeletionTest, DeletingAnAccountRemovesEveryRowOfItAndNothingElse) {
    const std::string doomed = fill("lea@example.com");
    const std::string kept = fill("max@example.com");
    // Taken before the deletion. The loop below proves that the account really had rows in these
    // tables; otherwise finding none afterwards would prove nothing.
    const auto before = tablesHolding(*openDatabase(), doomed);
    for (const char* table :
         {"accounts", "sessions", "words", "contexts", "claims", "review_events", "metric_events"})
        EXPECT_NE(std::find(before.begin(), before.end(), table), before.end()) << table;

    auto api = client(tokens[doomed]);
    ASSERT_TRUE(outcomeOf(api->deleteAccount()).value);
    EXPECT_FALSE(api->hasToken());
    EXPECT_TRUE(tablesHolding(*openDatabase(), doomed).empty());
    // The address is searched for separately, since a row can hold the email without the account's
    // id, as a pending code might.
    EXPECT_TRUE(tablesHolding(*openDatabase(), "lea@example.com").empty());
    // The old token is sent by hand, because the client has already dropped its own.
    EXPECT_EQ(call("GET", "/auth/me", std::nullopt, tokens[doomed]).status, 401);

    // Both accounts were filled by the same steps, so the kept one must still appear in as many
    // tables as the deleted one did before.
    EXPECT_EQ(tablesHolding(*openDatabase(), kept).size(), before.size());
    EXPECT_EQ(call("GET", "/words", std::nullopt, tokens[kept]).json()["words"].size(), 1u);
}

TEST_F(AccountDeletionTest, MetricsAreStoredWithinBounds) {
    // No token is given: metrics are accepted without signing in.
    auto api = client();
    api::MetricBatch batch{
        QStringLiteral("install"), QStringLiteral("linux"), QStringLiteral("1.0"), {}};
    // 205 events are five more than the 200 expected to be stored, which gives the 5 dropped
    // below.
    for (int i = 0; i < 205; ++i)
        batch.events.push_back(api::MetricEvent{QStringLiteral("capture_empty"), {}, i, {}});
    batch.events[3].metadata = Json{{"huge", std::string(5000, 'x')}};
    const auto result = outcomeOf(api->postMetrics(batch));
    ASSERT_TRUE(result.value) << result.otherFailure();
    EXPECT_EQ(result.value->accepted, 200);
    EXPECT_EQ(result.value->dropped, 5);
    EXPECT_EQ(dumpTables(*openDatabase())["metric_events"].size(), 200u);
    // "events" must be a list; a number makes the whole batch invalid.
    EXPECT_EQ(call("POST", "/metrics", Json{{"events", 3}}).error(), "invalid_batch");
}

} // namespace
} // namespace tarvelo::backend::testing
