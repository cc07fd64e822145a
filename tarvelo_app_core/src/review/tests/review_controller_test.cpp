/*
 * Drives a review controller against a fake backend and watches its phase, cards, queue length and
 * the requests that arrive. The fixture's start() waits until the session has started, while
 * submissions, preloading and the final flush run on in the background, so tests wait for a
 * visible effect before checking it. Refusals and delays set per route decide whether a rating is
 * taken, queued or dropped. Where something must not happen, tests let a fixed time pass first.
 */
#include "tarvelo_app_core/src/review/review_controller.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/qstring_printer.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

using namespace tarvelo::app_core;
using tarvelo::api::Rating;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

// u1 has two words due again and a new one and a new one; u2 only a word due next year; u3 no
// words.
constexpr char kSeed[] = R"({
  "explanations": {"hollow": {"summary": "empty inside", "readings": [{"senses": []}]}},
  "accounts": [
    {"id": "u1", "token": "t1", "words": [
      {"id": "d1", "surface_unit": "ran", "fsrs": {"stability": 1.0, "difficulty": 5.0, "due_at": 1, "state": "review",
                 "reps": 1, "lapses": 0, "last_review_at": 1}, "contexts": [
        {"id": "c1", "text": "I ran home."}, {"id": "c2", "text": "We ran late."}]},
      {"id": "d2", "surface_unit": "tide", "fsrs": {"stability": 1.0, "difficulty": 5.0, "due_at": 1, "state": "review",
                 "reps": 1, "lapses": 0, "last_review_at": 1}},
      {"id": "n1", "surface_unit": "hollow"}]},
    {"id": "u2", "token": "t2", "words": [{"id": "later", "surface_unit": "later",
      "fsrs": {"stability": 9.0, "difficulty": 5.0, "due_at": 99999999999999, "state": "review",
               "reps": 3, "lapses": 0, "last_review_at": 1}}]},
    {"id": "u3", "token": "t3"}]})";

class ReviewControllerTest : public ::testing::Test {
protected:
    ReviewControllerTest() {
        backend.seed(Json::parse(kSeed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        api->setToken(QStringLiteral("t1"));
        makeController();
    }

    void makeController() {
        // Time is fixed and ids count up from e1, so request bodies can be compared exactly.
        controller = std::make_unique<ReviewController>(
            *api, QStringLiteral("en"), [] { return qint64(1700000000000); },
            [this] { return QStringLiteral("e%1").arg(++eventCount); });
        QObject::connect(controller.get(), &ReviewController::changed, [this] { ++notifications; });
    }

    // ASSERT_TRUE returns from the function it stands in, so a failure here is recorded but does
    // not end the calling test.
    void start() { ASSERT_TRUE(awaitTask(controller->start())); }

    QString words() const {
        QStringList ids;
        for (const auto& card : controller->cards())
            ids << card->card.wordId;
        return ids.join(QLatin1Char(' '));
    }

    void flipAndRate(Rating rating) {
        controller->flip();
        controller->rate(rating);
    }

    // Waits out 300 ms on a condition that nothing else can fulfil, so late answers can arrive
    // before a test checks that a value stayed the same.
    static void settle() {
        QDeadlineTimer timer(300);
        waitUntil([&] { return timer.hasExpired(); });
    }

    // Every card whose load began has its sentence and its meaning: it asks nothing more.
    bool loadsSettled() const {
        // Cards whose load has not begun are passed over: with three cards, the last stays
        // untouched until the first rating.
        for (const auto& card : controller->cards()) {
            if (card->loadStarted &&
                (!card->contextLoaded || card->meaningStatus == MeaningStatus::loading))
                return false;
        }
        return true;
    }

    std::size_t requestCount(const char* method, const char* path) const {
        return backend.requestsTo(method, path).size();
    }

    // Declared first and so destroyed last: the controller goes first, then the client it refers
    // to, then the backend.
    FakeBackend backend;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
    std::unique_ptr<ReviewController> controller;
    int notifications = 0;
    int eventCount = 0;
};

// d1 and d2 carry a due time long past and n1 has no schedule, which gives the order d1 d2 n1.
TEST_F(ReviewControllerTest, StartShowsDueThenNewCardsWithTheFirstTwoLoaded) {
    start();
    EXPECT_EQ(controller->phase(), ReviewPhase::card);
    EXPECT_EQ(words(), QStringLiteral("d1 d2 n1"));
    EXPECT_EQ(controller->index(), 0);
    const auto first = controller->currentCard();
    ASSERT_TRUE(first->contextLoaded);
    EXPECT_TRUE(first->hasContext());
    EXPECT_EQ(first->context->contextText, QStringLiteral("We ran late."));
    EXPECT_EQ(first->meaningStatus, MeaningStatus::ready);
    EXPECT_EQ(first->explanation->summary, QStringLiteral("A word: ran"));
    const auto explain = backend.requestsTo("GET", "/explain");
    // start() has awaited the first card's explanation. The second card's load asks for its
    // sentence first, so its own explain request is not made yet.
    ASSERT_EQ(explain.size(), 1u);
    EXPECT_EQ(explain[0].param("word_id"), "d1");
    EXPECT_EQ(explain[0].param("explanation_lang"), "en");

    const auto second = controller->cards()[1];
    // The second load was not awaited by start(), hence the wait. d2 has no contexts, so it ends
    // loaded but without a sentence.
    ASSERT_TRUE(waitUntil([&] { return second->meaningStatus != MeaningStatus::loading; }));
    EXPECT_FALSE(second->hasContext());
    EXPECT_TRUE(second->contextLoaded);
    EXPECT_FALSE(controller->cards()[2]->loadStarted);
}

// Before start() the phase is loading, so the flip is ignored. Afterwards a rating without a flip
// changes neither the index nor the count.
TEST_F(ReviewControllerTest, FlipAndRateOnlyActOnAShownCard) {
    controller->flip();
    EXPECT_FALSE(controller->flipped());
    start();
    controller->rate(Rating::good);
    EXPECT_EQ(controller->index(), 0);
    EXPECT_EQ(controller->reviewedCount(), 0);

    controller->flip();
    EXPECT_TRUE(controller->flipped());
    controller->rate(Rating::good);
    EXPECT_EQ(controller->index(), 1);
    EXPECT_FALSE(controller->flipped());
    EXPECT_EQ(controller->reviewedCount(), 1);
    EXPECT_TRUE(controller->cards()[2]->loadStarted);

    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/review") == 1; }));
    const Json body = backend.requestsTo("POST", "/review")[0].json();
    EXPECT_EQ(body["word_id"], "d1");
    // Still the first id: the rating ignored above drew none.
    EXPECT_EQ(body["event_id"], "e1");
    EXPECT_EQ(body["rating"], 3);
    EXPECT_EQ(body["client_review_ts"], 1700000000000);
    EXPECT_EQ(body["source"], "app");
    // A refusal would fill the queue only when its answer arrives, so the empty queue is checked
    // after a pause.
    settle();
    EXPECT_EQ(controller->pendingSyncCount(), 0);
}

TEST_F(ReviewControllerTest, RefusedRatingsWaitAndAreSyncedWhenTheSessionEnds) {
    backend.failRoute("POST", "/review", RouteFailure::answer(503));
    start();
    flipAndRate(Rating::easy);
    // Waiting for the refusal before the next rating fixes the order of the events in the queue.
    ASSERT_TRUE(waitUntil([&] { return controller->pendingSyncCount() == 1; }));
    EXPECT_EQ(controller->offlineRatingLabel(), QStringLiteral("Easy"));
    flipAndRate(Rating::hard);
    ASSERT_TRUE(waitUntil([&] { return controller->pendingSyncCount() == 2; }));
    EXPECT_EQ(controller->offlineRatingLabel(), QStringLiteral("Hard"));
    EXPECT_EQ(requestCount("POST", "/sync"), 0u);

    // Ends the session while this rating's own submission is still open. The finish awaits it
    // first, so its event joins the two queued ones in a single sync request instead of missing
    // the flush.
    flipAndRate(Rating::again);
    EXPECT_EQ(controller->phase(), ReviewPhase::done);
    EXPECT_EQ(controller->currentCard(), nullptr);
    EXPECT_EQ(controller->reviewedCount(), 3);
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/sync") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return controller->pendingSyncCount() == 0; }));
    EXPECT_EQ(controller->offlineRatingLabel(), std::nullopt);
    const Json events = backend.requestsTo("POST", "/sync")[0].json()["events"];
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event_id"], "e1");
    EXPECT_EQ(events[1]["event_id"], "e2");
    EXPECT_EQ(events[2]["event_id"], "e3");
    EXPECT_EQ(events[2]["rating"], 1);
}

TEST_F(ReviewControllerTest, AFailedFlushKeepsTheRatingsForTheFlushOnDispose) {
    // With both routes refusing, the ratings end up in the queue and the flush after the third
    // card leaves them there.
    backend.failRoute("POST", "/review", RouteFailure::answer(503));
    backend.failRoute("POST", "/sync", RouteFailure::answer(503));
    start();
    flipAndRate(Rating::good);
    flipAndRate(Rating::good);
    flipAndRate(Rating::good);
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/sync") >= 1; }));
    // The sync request has been seen, but its refusal may still be under way.
    settle();
    EXPECT_EQ(controller->pendingSyncCount(), 3);
    EXPECT_EQ(controller->offlineRatingLabel(), QStringLiteral("Good"));

    // A new session keeps what waits.
    start();
    EXPECT_EQ(controller->pendingSyncCount(), 3);

    // Earlier syncs stay on record, so the flush on dispose() shows as a count above this one.
    const std::size_t syncsBefore = requestCount("POST", "/sync");
    backend.clearFailures();
    controller->dispose();
    // Taken after dispose(): the queue still empties, but no changed() may follow.
    const int before = notifications;
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/sync") > syncsBefore; }));
    ASSERT_TRUE(waitUntil([&] { return controller->pendingSyncCount() == 0; }));
    EXPECT_EQ(notifications, before);
}

TEST_F(ReviewControllerTest, ClosingTheScreenStillSendsTheRatingsGiven) {
    backend.failRoute("POST", "/review", RouteFailure::answer(503));
    start();
    flipAndRate(Rating::again);
    // The destructor disposes of the controller, possibly while the submission is still open. The
    // finish goes on with the shared queue and the client, which the fixture keeps alive, and
    // sends e1.
    controller.reset();
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/sync") == 1; }));
    EXPECT_EQ(backend.requestsTo("POST", "/sync")[0].json()["events"][0]["event_id"], "e1");
}

TEST_F(ReviewControllerTest, SignedOutStartEmptiesTheQueueWithoutAsking) {
    backend.failRoute("POST", "/review", RouteFailure::answer(503));
    start();
    flipAndRate(Rating::good);
    ASSERT_TRUE(waitUntil([&] { return controller->pendingSyncCount() == 1; }));
    // The rating loads the cards after it; what they ask is the signed-in session's, and
    // reaches the backend before the signed-out start only once they are done.
    ASSERT_TRUE(waitUntil([&] { return loadsSettled(); }));
    backend.clearRequests();

    // Without a token start() clears the queue and returns before it asks for the listing.
    api->setToken(std::nullopt);
    start();
    EXPECT_EQ(controller->phase(), ReviewPhase::signedOut);
    EXPECT_EQ(controller->pendingSyncCount(), 0);
    EXPECT_TRUE(controller->cards().empty());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ReviewControllerTest, RatingRefusedAfterSignOutIsNotKept) {
    // The refusal comes 300 ms late, which leaves time to sign out while the submission is open.
    backend.failRoute("POST", "/review",
                      RouteFailure::answer(503).after(std::chrono::milliseconds(300)));
    start();
    flipAndRate(Rating::good);
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/review") == 1; }));
    api->setToken(std::nullopt);
    // The queue is still empty at this start, so clearing it is not what the test relies on:
    // submit() must drop the late refusal itself, seeing that the token went from t1 to none.
    start();
    EXPECT_EQ(controller->phase(), ReviewPhase::signedOut);
    // Two pauses make 600 ms, past the 300 ms delay of the refusal.
    settle();
    settle();
    EXPECT_EQ(controller->pendingSyncCount(), 0);
}

TEST_F(ReviewControllerTest, AnswerOfASupersededStartIsDropped) {
    // The listing is held back for 400 ms, so the first start still waits at generation 1 when the
    // second sets it to 2.
    backend.failRoute("GET", "/review/due", RouteFailure::slow(std::chrono::milliseconds(400)));
    QCoro::Task<void> first = controller->start();
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/review/due") == 1; }));
    api->setToken(std::nullopt);
    start();
    // The superseded start completes without an error and leaves the signed-out state alone.
    ASSERT_TRUE(awaitTask(std::move(first)));
    EXPECT_EQ(controller->phase(), ReviewPhase::signedOut);
    EXPECT_TRUE(controller->cards().empty());
    EXPECT_EQ(requestCount("GET", "/words"), 0u);
}

TEST_F(ReviewControllerTest, EmptyListingTellsCaughtUpFromNothingCaptured) {
    // u2 has a word due far in the future, u3 has none. When the word request fails for u3, the
    // count keeps its initial 1, so the phase is allCaughtUp although there are no words.
    const struct Case {
        const char* name;
        const char* token;
        std::optional<RouteFailure> wordsFailure;
        ReviewPhase phase;
    } cases[] = {
        {"words not due yet", "t2", std::nullopt, ReviewPhase::allCaughtUp},
        {"no words", "t3", std::nullopt, ReviewPhase::nothingCaptured},
        {"word count unknown", "t3", RouteFailure::answer(500), ReviewPhase::allCaughtUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api->setToken(QString::fromLatin1(c.token));
        if (c.wordsFailure)
            backend.failRoute("GET", "/words", *c.wordsFailure);
        start();
        EXPECT_EQ(controller->phase(), c.phase);
        EXPECT_EQ(controller->error(), std::nullopt);
        backend.clearFailures();
    }
}

TEST_F(ReviewControllerTest, FailedListingNamesTheCause) {
    // The 401 leads to the sign-in message; a 500 and a dropped connection share the other one.
    const struct Case {
        const char* name;
        RouteFailure failure;
        QString error;
    } cases[] = {
        {"unauthorized", RouteFailure::answer(401, R"({"error":"unauthorized"})"),
         QStringLiteral("Sign in to review your words.")},
        {"server error", RouteFailure::answer(500),
         QStringLiteral("Couldn’t load your review — check your connection.")},
        {"no connection", RouteFailure::dropConnection(),
         QStringLiteral("Couldn’t load your review — check your connection.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.failRoute("GET", "/review/due", c.failure);
        start();
        EXPECT_EQ(controller->phase(), ReviewPhase::error);
        EXPECT_EQ(controller->error(), c.error);
        backend.clearFailures();
    }
    // With the failure cleared, a new start must also remove the old message.
    start();
    EXPECT_EQ(controller->error(), std::nullopt);
}

TEST_F(ReviewControllerTest, CardWhoseContextOrExplanationFailsStaysUsable) {
    backend.failRoute("GET", "/contexts", RouteFailure::answer(500));
    backend.failRoute("GET", "/explain", RouteFailure::dropConnection());
    // The first card's two failing requests are awaited here, so their outcome can be checked
    // without a further wait.
    start();
    EXPECT_EQ(controller->phase(), ReviewPhase::card);
    const auto first = controller->currentCard();
    EXPECT_TRUE(first->contextLoaded);
    EXPECT_FALSE(first->hasContext());
    EXPECT_EQ(first->meaningStatus, MeaningStatus::unavailable);
    controller->flip();
    controller->rate(Rating::good);
    EXPECT_EQ(controller->index(), 1);
}

TEST_F(ReviewControllerTest, ReadingsWithoutSensesShowNoMeaning) {
    start();
    flipAndRate(Rating::good);
    // The seed gives this word a summary and one reading without senses. As the third card, it
    // begins loading with the first rating.
    const auto hollow = controller->cards()[2];
    ASSERT_TRUE(waitUntil([&] { return hollow->meaningStatus != MeaningStatus::loading; }));
    EXPECT_EQ(hollow->meaningStatus, MeaningStatus::unavailable);
    EXPECT_FALSE(hollow->explanation.has_value());
}

} // namespace
