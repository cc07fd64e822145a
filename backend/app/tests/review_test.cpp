/*
 * Checks how ratings move a word's card, both sent singly and as a batch collected offline. The
 * fixture signs in, claims three words and deletes the third, so the tests have two live words and
 * a deleted one. Time is the fixture's nowMs, moved by advance(), which lets a test reach a due
 * date or send ratings older than the server's clock. Some tests use the typed client; others send
 * raw JSON to see fields and malformed input directly.
 */
#include "backend/app/tests/backend_fixture.h"
#include "backend/scheduling/src/scheduler.h"
#include "tarvelo_api/tests/outcome.h"

namespace tarvelo::backend::testing {
namespace {

using tarvelo::testing::outcomeOf;

// In milliseconds, like nowMs and the event times: a minute is 60,000 and a day 86,400,000.
constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kDay = 24 * 60 * kMinute;

class ReviewTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        token = signIn("kim@example.com");
        api = client(token);
        // Read just before the claim, as the creation time from which the offline test works out
        // the expected schedule.
        createdAt = nowMs;
        const auto results = outcomeOf(api->claim(
            QStringLiteral("install"),
            {api::ClaimRow{QStringLiteral("r1"), QStringLiteral("wane"), QStringLiteral("en"), {}},
             api::ClaimRow{QStringLiteral("r2"), QStringLiteral("wax"), QStringLiteral("en"), {}},
             api::ClaimRow{
                 QStringLiteral("r3"), QStringLiteral("gone"), QStringLiteral("en"), {}}}));
        ASSERT_TRUE(results.value);
        // Relies on the results coming in the order of the rows, so wordIds[0] is "wane", [1] is
        // "wax" and [2] is "gone".
        for (const auto& result : *results.value)
            wordIds.push_back(*result.wordId);
        // Leaves a word whose id is known but which may no longer be reviewed.
        ASSERT_TRUE(outcomeOf(api->deleteWord(wordIds[2])).value);
    }

    // The client's kept-alive connection would hold up the server's stop.
    void TearDown() override {
        api.reset();
        BackendFixture::TearDown();
    }

    // The event id is what identifies a rating: the same id sent again means a repeat, not a
    // second review.
    static api::SyncEvent event(const QString& wordId, const char* eventId, api::Rating rating,
                                std::int64_t at) {
        return {wordId, QString::fromUtf8(eventId), rating, at, QStringLiteral("app")};
    }

    std::string token;
    std::unique_ptr<api::TarveloApi> api;
    std::vector<QString> wordIds;
    std::int64_t createdAt = 0;
};

TEST_F(ReviewTest, RatedWordsComeBackWhenTheyAreDue) {
    auto due = outcomeOf(api->dueReviews());
    ASSERT_TRUE(due.value) << due.otherFailure();
    EXPECT_EQ(due.value->newCards.size(), 2u) << "the deleted word is not reviewed";
    EXPECT_TRUE(due.value->dueCards.empty());
    EXPECT_TRUE(due.value->newCards.front().isNew);
    EXPECT_EQ(due.value->newCards.front().state, api::CardState::isNew);

    // Rating a new card easy takes it straight to the review state with a later due time, so it
    // leaves the new cards without being due yet.
    ASSERT_TRUE(
        outcomeOf(api->submitReview(event(wordIds[0], "e1", api::Rating::easy, nowMs))).value);
    due = outcomeOf(api->dueReviews());
    EXPECT_EQ(due.value->newCards.size(), 1u);
    EXPECT_EQ(due.value->dueCount, 0);
    // The word claimed first stands last in the list.
    const auto word = outcomeOf(api->listWords()).value->back();
    ASSERT_TRUE(word.fsrs);
    EXPECT_EQ(word.fsrs->reps, 1);
    EXPECT_EQ(word.fsrs->state, api::CardState::review);

    // Moves the clock to the due time exactly, so a card must count as due at that millisecond and
    // not just after it.
    advance(word.fsrs->dueAt - nowMs);
    due = outcomeOf(api->dueReviews());
    ASSERT_EQ(due.value->dueCards.size(), 1u);
    EXPECT_EQ(due.value->dueCards.front().wordId, wordIds[0]);
    EXPECT_EQ(due.value->dueCount, 1);
}

TEST_F(ReviewTest, ARatingSentTwiceIsAppliedOnce) {
    const Json rating = event(wordIds[0], "e1", api::Rating::good, nowMs).toJson();
    const Answer first = call("POST", "/review", rating, token);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_FALSE(first.json()["replay"].get<bool>());
    // With a day gone by, applying the rating again would give a different card. An equal card and
    // a reps of 1 show that the repeat changed nothing.
    advance(kDay);
    const Answer again = call("POST", "/review", rating, token);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_TRUE(again.json()["replay"].get<bool>());
    EXPECT_EQ(again.json()["card"], first.json()["card"]);
    EXPECT_EQ(outcomeOf(api->listWords()).value->back().fsrs->reps, 1);

    // The same event id for another word is no repeat. Answering it as one would hide that this
    // rating was not applied.
    const Json elsewhere = event(wordIds[1], "e1", api::Rating::good, nowMs).toJson();
    const Answer conflict = call("POST", "/review", elsewhere, token);
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.error(), "id_conflict");
}

TEST_F(ReviewTest, OfflineRatingsAreAppliedInOrderAtTheirOwnTimes) {
    // The ratings lie five minutes and about two days after the claim, while the server's clock is
    // put five days on. Both are in the past when they arrive.
    const std::int64_t t1 = nowMs + 5 * kMinute;
    const std::int64_t t2 = t1 + 2 * kDay;
    advance(5 * kDay);
    // Two good ratings, one for an unknown word, one for the deleted word, and the first one
    // again.
    std::vector<api::SyncEvent> events{
        event(wordIds[1], "s1", api::Rating::again, t1),
        event(wordIds[1], "s2", api::Rating::good, t2),
        event(QStringLiteral("no-such-word"), "s3", api::Rating::good, t2),
        event(wordIds[2], "s4", api::Rating::good, t2),
        event(wordIds[1], "s1", api::Rating::again, t1),
    };
    const auto results = outcomeOf(api->sync(events));
    ASSERT_TRUE(results.value) << results.otherFailure();
    ASSERT_EQ(results.value->size(), 5u);
    // There is one status per event, in the order sent. A bad event does not stop those after it,
    // and the repeated s1 is answered as applied although it is not counted again.
    const api::ReviewStatus expected[] = {
        api::ReviewStatus::applied, api::ReviewStatus::applied, api::ReviewStatus::notFound,
        api::ReviewStatus::unitDeleted, api::ReviewStatus::applied};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(results.value->at(i).eventId, events[i].eventId) << i;
        EXPECT_EQ(results.value->at(i).status, expected[i]) << i;
    }

    const scheduling::Scheduler scheduler;
    // The expected card is worked out with the same scheduler: again at t1, then good at t2. A
    // server that used the arrival time, or another order, would end at a different stability and
    // due time.
    const scheduling::Card planned = scheduler.next(
        scheduler.next(scheduling::newCard(createdAt), scheduling::Rating::again, t1),
        scheduling::Rating::good, t2);
    const auto word = outcomeOf(api->listWords()).value->at(1);
    ASSERT_EQ(word.id, wordIds[1]);
    ASSERT_TRUE(word.fsrs);
    // Two and not three, because s1 came twice.
    EXPECT_EQ(word.fsrs->reps, 2);
    EXPECT_DOUBLE_EQ(word.fsrs->stability, planned.stability);
    EXPECT_EQ(word.fsrs->dueAt, planned.dueAt);
    EXPECT_EQ(word.fsrs->lastReviewAt, t2);
}

TEST_F(ReviewTest, ASyncTakesWellFormedRatingsOnly) {
    // Three kinds of bad event: one complete but with a rating out of range, one with nothing but
    // its id, and one that is not an object.
    Json events = Json::array({Json{{"word_id", wordIds[0].toStdString()},
                                    {"event_id", "b1"},
                                    {"rating", 7},
                                    {"client_review_ts", nowMs.load()},
                                    {"source", "app"}},
                               Json{{"event_id", "b2"}}, "not an event"});
    const Answer answer = call("POST", "/sync", Json{{"events", events}}, token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const Json results = answer.json()["results"];
    ASSERT_EQ(results.size(), 3u);
    // The request as a whole succeeds and each event is refused by itself. The id is echoed where
    // one can be read and is empty for the string.
    EXPECT_EQ(results[0], Json({{"eventId", "b1"}, {"status", "invalid"}}));
    EXPECT_EQ(results[1], Json({{"eventId", "b2"}, {"status", "invalid"}}));
    EXPECT_EQ(results[2], Json({{"eventId", ""}, {"status", "invalid"}}));

    Json many = Json::array();
    // A batch of 201 is refused whole with 413, unlike the events above. They share one event id,
    // so the count is of entries sent and not of distinct ratings.
    for (int i = 0; i < 201; ++i)
        many.push_back(event(wordIds[0], "m", api::Rating::good, nowMs).toJson());
    EXPECT_EQ(call("POST", "/sync", Json{{"events", many}}, token).status, 413);
}

} // namespace
} // namespace tarvelo::backend::testing
