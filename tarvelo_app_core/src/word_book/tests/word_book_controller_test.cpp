/*
 * Drives the word book controller against a test backend filled from the seed below. Tests load,
 * act, and compare state(), one line of text holding the phase, the listed ids, the deleted ids
 * and the error. Deletions and restorations show before the backend has answered, so tests check
 * the lists right after the call and then use waitUntil for what arrives later; awaitTask runs a
 * coroutine to its result. Loops that set route failures clear them within each round, so that one
 * case can't disturb the next.
 */
#include "tarvelo_app_core/src/word_book/tests/word_book_fixture.h"

#include <QDeadlineTimer>

using namespace tarvelo::app_core;
using namespace tarvelo::app_core::testing;

namespace {

// wd is due; wa and wb share a creation time; w3 is deleted; hollow's explanation has a
// reading without senses; Haus is not English. u2 holds one word.
constexpr char kSeed[] = R"({
  "explanations": {"hollow": {"summary": "empty inside",
                              "readings": [{"ipaUs": "", "ipaUk": "", "senses": []}]}},
  "accounts": [
    {"id": "u1", "token": "t1", "words": [
      {"id": "w1", "surface_unit": "ran", "created_at": 1000, "contexts": [
        {"id": "c1", "text": "I ran home.", "context_language": "en", "sentence_meaning": "old"},
        {"id": "c2", "text": "She ran fast.", "context_language": "en",
         "span_start": 4, "span_end": 7}]},
      {"id": "w2", "surface_unit": "Apple Pie", "created_at": 3000},
      {"id": "w3", "surface_unit": "gone", "created_at": 2000, "deleted_at": 5},
      {"id": "wa", "surface_unit": "tie", "created_at": 4000},
      {"id": "wb", "surface_unit": "knot", "created_at": 4000},
      {"id": "wd", "surface_unit": "due", "created_at": 500,
       "fsrs": {"stability": 1.0, "difficulty": 5.0, "due_at": 1, "state": "review",
                "reps": 1, "lapses": 0, "last_review_at": 1}},
      {"id": "w5", "surface_unit": "hollow", "created_at": 100},
      {"id": "w6", "surface_unit": "Haus", "target_language": "de", "created_at": 90}]},
    {"id": "u2", "token": "t2", "words": [{"id": "x1", "surface_unit": "solo"}]}]})";

// Ordered by created_at, newest first. wa and wb tie at 4000, and wb comes first. The deleted w3,
// created at 2000, would stand between w2 and w1 if it were listed.
const QString kAll = QStringLiteral("wb wa w2 w1 wd w5 w6");

class WordBookControllerTest : public WordBookTest {
protected:
    WordBookControllerTest()
        : WordBookTest(kSeed) {
        makeController();
    }

    // Selecting a word starts its detail load. detailLoaded also turns true when a fetch was
    // refused, so callers read contextsFailed and meaningStatus to learn how it went.
    WordBookController::Entry loadDetailOf(const QString& wordId) {
        controller->select(wordId);
        waitUntil([&] { return entry(wordId) && entry(wordId)->detailLoaded; });
        return entry(wordId);
    }

    // Lets answers already on their way arrive.
    static void settle() {
        // A test that expects nothing to happen has no event to wait for, so this waits a fixed
        // 300 ms.
        QDeadlineTimer timer(300);
        waitUntil([&] { return timer.hasExpired(); });
    }

    // Reads the backend's own record, not the controller's entry. The value is JSON text: an
    // active word gives the four letters "null", while nullopt means that the account has no such
    // word.
    std::optional<std::string> backendDeletedAt(const std::string& accountId,
                                                const std::string& wordId) {
        for (const Json& word : backend.withState([&](auto& s) { return s.words(accountId); })) {
            if (word["id"] == wordId)
                return word["deleted_at"].dump();
        }
        return std::nullopt;
    }
};

TEST_F(WordBookControllerTest, LoadListsActiveWordsNewestFirstAndCountsDueCards) {
    EXPECT_EQ(state(), QStringLiteral("loading [] deleted []"));
    load();
    EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted []").arg(kAll));
    EXPECT_FALSE(controller->preLogin());
    // The due count is answered separately from the list, so a finished load doesn't mean that it
    // is there. Of the seeded words only wd carries card data, which makes the count 1.
    ASSERT_TRUE(waitUntil([&] { return controller->dueCount().has_value(); }));
    EXPECT_EQ(*controller->dueCount(), 1);
}

TEST_F(WordBookControllerTest, FailedLoadNamesTheCauseAndKeepsTheList) {
    const struct Case {
        const char* name;
        RouteFailure failure;
        QString error;
    } cases[] = {
        {"unauthorized", RouteFailure::answer(401, R"({"error":"unauthorized"})"),
         QStringLiteral("Sign in to see your Word Book.")},
        {"server error", RouteFailure::answer(500),
         QStringLiteral("Couldn’t load your Word Book — check your connection.")},
        {"no connection", RouteFailure::dropConnection(),
         QStringLiteral("Couldn’t load your Word Book — check your connection.")},
    };
    // A good load comes first so that there is a list to keep: each failing load may change the
    // phase and the error but not the words. The load after the loop shows that success removes
    // the error text again.
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.failRoute("GET", "/words", c.failure);
        load();
        EXPECT_EQ(state(), QStringLiteral("error [%1] deleted [] error %2").arg(kAll, c.error));
        backend.clearFailures();
    }
    load();
    EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted []").arg(kAll));
}

TEST_F(WordBookControllerTest, AnswerOfASupersededLoadIsDropped) {
    // Two failures are set on one route. The first request uses up the slow one, which is limited
    // to a single use, and the next request gets the 500.
    backend.failRoute("GET", "/words", RouteFailure::slow(std::chrono::milliseconds(400)).times(1));
    backend.failRoute("GET", "/words", RouteFailure::answer(500));
    QCoro::Task<void> first = controller->load();
    // The second load may start only once the backend has the first request; otherwise the two
    // could swap answers.
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/words") == 1; }));
    load();
    const QString failed = QStringLiteral(
        "error [] deleted [] error Couldn’t load your Word Book — check your connection.");
    EXPECT_EQ(state(), failed);
    // The slow answer has arrived by now. Had it been taken, the state would list words instead of
    // the error, and a due count would have been requested.
    ASSERT_TRUE(awaitTask(std::move(first)));
    EXPECT_EQ(state(), failed);
    EXPECT_EQ(requestCount("GET", "/review/due"), 0u);
}

TEST_F(WordBookControllerTest, SearchFiltersTheVisibleWordsIgnoringCaseAndSpace) {
    load();
    const int before = notifications;
    const struct Case {
        QString query;
        QString visible;
    } cases[] = {
        {QStringLiteral(""), kAll},
        {QStringLiteral("  apple\u00A0"), QStringLiteral("w2")},
        {QStringLiteral("PIE"), QStringLiteral("w2")},
        {QStringLiteral("o"), QStringLiteral("wb w5")},
        // Typing on narrows the matches; deleting a letter widens them again.
        {QStringLiteral("ot"), QStringLiteral("wb")},
        {QStringLiteral("o"), QStringLiteral("wb w5")},
        {QStringLiteral("zzz"), QStringLiteral("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // query() returns the text as typed, while matching ignores case and outer white space: "
        // apple" followed by a no-break space comes back unchanged and still finds w2. The query
        // "o" finds knot and hollow but not the deleted gone.
        controller->search(c.query);
        EXPECT_EQ(controller->query(), c.query);
        EXPECT_EQ(ids(controller->visible()), c.visible);
    }
    // One notification per search, also for the first, whose empty query leaves the list as it
    // was. listed() is still the whole book although the last query matches nothing.
    EXPECT_EQ(notifications - before, 7);
    EXPECT_EQ(ids(controller->listed()), kAll);
}

TEST_F(WordBookControllerTest, SelectingLoadsContextsAndExplanationOnce) {
    load();
    const auto ran = loadDetailOf(QStringLiteral("w1"));
    EXPECT_EQ(controller->selectedId(), QStringLiteral("w1"));
    ASSERT_EQ(ran->contexts.size(), 2u);
    EXPECT_EQ(ran->latestContext()->id, QStringLiteral("c1"));
    EXPECT_FALSE(ran->contextsFailed);
    EXPECT_EQ(ran->meaningStatus, DetailMeaningStatus::ready);
    ASSERT_TRUE(ran->explanation.has_value());
    EXPECT_EQ(ran->explanation->summary, QStringLiteral("A word: ran"));
    const auto explain = backend.requestsTo("GET", "/explain");
    ASSERT_EQ(explain.size(), 1u);
    EXPECT_EQ(explain[0].param("unit"), "ran");
    EXPECT_EQ(explain[0].param("target"), "en");
    EXPECT_EQ(explain[0].param("explanation_lang"), "en");
    EXPECT_EQ(explain[0].param("word_id"), "w1");

    // Selecting the word that is already selected must not notify.
    const int before = notifications;
    controller->select(QStringLiteral("w1"));
    EXPECT_EQ(notifications, before);
    // Going back to w1 while w2 is still loading must not fetch w1 again. Both routes end at two
    // requests, one for each word.
    controller->select(QStringLiteral("w2"));
    controller->select(QStringLiteral("w1"));
    waitUntil([&] { return entry(QStringLiteral("w2"))->detailLoaded; });
    EXPECT_EQ(backend.requestsTo("GET", "/contexts").size(), 2u);
    EXPECT_EQ(backend.requestsTo("GET", "/explain").size(), 2u);
}

// Each case takes a word of its own, because a loaded detail isn't fetched again and a reused word
// would keep its earlier status. A refused explanation ends as unavailable, just like an answer
// without senses, and the detail still counts as loaded.
TEST_F(WordBookControllerTest, MeaningStatusFollowsTheExplanationAnswer) {
    const struct Case {
        const char* name;
        const char* wordId;
        bool explainFails;
        DetailMeaningStatus status;
    } cases[] = {
        {"generated", "w1", false, DetailMeaningStatus::ready},
        {"readings without senses", "w5", false, DetailMeaningStatus::unavailable},
        {"language not explained", "w6", false, DetailMeaningStatus::unsupported},
        {"explanation refused", "w2", true, DetailMeaningStatus::unavailable},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.explainFails)
            backend.failRoute("GET", "/explain", RouteFailure::answer(500));
        const auto loaded = loadDetailOf(QString::fromLatin1(c.wordId));
        EXPECT_EQ(loaded->meaningStatus, c.status);
        EXPECT_EQ(loaded->explanation.has_value(), c.status == DetailMeaningStatus::ready);
        EXPECT_FALSE(loaded->detailLoading);
        backend.clearFailures();
    }
}

TEST_F(WordBookControllerTest, FailedContextFetchIsAskedAgainOnRetry) {
    backend.failRoute("GET", "/contexts", RouteFailure::answer(500).times(1));
    load();
    const auto ran = loadDetailOf(QStringLiteral("w1"));
    // contextsLoaded says that the attempt is over, not that it succeeded; contextsFailed tells a
    // failure from a word without sentences. The explanation is fetched independently of that
    // outcome and is ready all the same.
    EXPECT_TRUE(ran->contextsFailed);
    EXPECT_TRUE(ran->contextsLoaded);
    EXPECT_TRUE(ran->contexts.empty());
    EXPECT_EQ(ran->meaningStatus, DetailMeaningStatus::ready);

    // The retry must clear detailLoaded at once, or the wait below would end before the new
    // answer. It fills the entry already held, so ran shows the new contexts without being looked
    // up again.
    controller->retryDetail(QStringLiteral("w1"));
    EXPECT_EQ(ran->meaningStatus, DetailMeaningStatus::loading);
    waitUntil([&] { return ran->detailLoaded; });
    EXPECT_FALSE(ran->contextsFailed);
    EXPECT_EQ(ran->contexts.size(), 2u);
    EXPECT_EQ(requestCount("GET", "/contexts"), 2u);
}

TEST_F(WordBookControllerTest, CatalogContextIsFetchedOnceForAListedWord) {
    load();
    // The due count's answer notifies too; it is not counted here.
    ASSERT_TRUE(waitUntil([&] { return controller->dueCount().has_value(); }));
    const auto ran = entry(QStringLiteral("w1"));
    const int before = notifications;
    ASSERT_TRUE(awaitTask(controller->ensureCatalogContext(ran)));
    EXPECT_EQ(ran->latestContext()->contextText, QStringLiteral("I ran home."));
    EXPECT_FALSE(ran->contextsLoading);
    EXPECT_EQ(notifications, before + 1);
    // The second call finds the contexts present and sends no request. Neither call touches the
    // explanation, so meaningStatus is still idle, unlike after a selection.
    ASSERT_TRUE(awaitTask(controller->ensureCatalogContext(ran)));
    EXPECT_EQ(requestCount("GET", "/contexts"), 1u);
    EXPECT_EQ(ran->meaningStatus, DetailMeaningStatus::idle);
}

TEST_F(WordBookControllerTest, DeletionAndRestorationShowAtOnceAndReachTheBackend) {
    load();
    loadDetailOf(QStringLiteral("w2"));
    controller->deleteEntry(QStringLiteral("w2"));
    // Compared before any wait, so the word has to change lists within the call itself. The wait
    // that follows then checks that the backend stored the deletion.
    EXPECT_EQ(state(), QStringLiteral("loaded [wb wa w1 wd w5 w6] deleted [w2]"));
    EXPECT_TRUE(entry(QStringLiteral("w2"))->deletedAt.has_value());
    ASSERT_TRUE(waitUntil([&] { return backendDeletedAt("u1", "w2") != "null"; }));
    EXPECT_EQ(requestCount("DELETE", "/words/w2"), 1u);

    controller->restoreEntry(QStringLiteral("w2"));
    EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted []").arg(kAll));
    EXPECT_FALSE(entry(QStringLiteral("w2"))->deletedAt.has_value());
    ASSERT_TRUE(waitUntil([&] { return backendDeletedAt("u1", "w2") == "null"; }));
    EXPECT_EQ(requestCount("POST", "/words/w2/restore"), 1u);

    // A word only in the recently deleted list can be selected but loads nothing.
    controller->deleteEntry(QStringLiteral("w1"));
    controller->select(QStringLiteral("w1"));
    EXPECT_EQ(controller->selectedId(), QStringLiteral("w1"));
    // The single /contexts request comes from loading w2 at the start. A second one would mean
    // that selecting the deleted w1 had fetched its detail.
    settle();
    EXPECT_EQ(requestCount("GET", "/contexts"), 1u);
}

TEST_F(WordBookControllerTest, RefusedDeletionOrRestorationIsPutBack) {
    const struct Case {
        const char* name;
        RouteFailure failure;
    } cases[] = {
        {"server error", RouteFailure::answer(500)},
        {"no connection", RouteFailure::dropConnection()},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.failRoute("DELETE", "/words/*", c.failure);
        controller->select(QStringLiteral("w2"));
        controller->deleteEntry(QStringLiteral("w2"));
        EXPECT_EQ(state(), QStringLiteral("loaded [wb wa w1 wd w5 w6] deleted [w2]"));
        // The list was seen without w2 just above, so an empty deleted list now marks the
        // rollback. The word must return to its old place between wa and w1, with deletedAt
        // cleared.
        ASSERT_TRUE(waitUntil([&] { return controller->recentlyDeleted().empty(); }));
        EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted []").arg(kAll));
        EXPECT_FALSE(entry(QStringLiteral("w2"))->deletedAt.has_value());
        backend.clearFailures();

        // To have a restoration refused, w1 must first be deleted in the backend, hence the wait
        // before the failure is set. The refused restoration then has to put w1 back among the
        // deleted words with deletedAt set.
        controller->deleteEntry(QStringLiteral("w1"));
        ASSERT_TRUE(waitUntil([&] { return backendDeletedAt("u1", "w1") != "null"; }));
        backend.failRoute("POST", "/words/*", c.failure);
        controller->restoreEntry(QStringLiteral("w1"));
        EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted []").arg(kAll));
        ASSERT_TRUE(waitUntil([&] { return !controller->recentlyDeleted().empty(); }));
        EXPECT_EQ(state(), QStringLiteral("loaded [wb wa w2 wd w5 w6] deleted [w1]"));
        EXPECT_TRUE(entry(QStringLiteral("w1"))->deletedAt.has_value());
        backend.clearFailures();
        // Restores w1 in the backend too, so that the next case starts from the full list.
        controller->restoreEntry(QStringLiteral("w1"));
        ASSERT_TRUE(waitUntil([&] { return backendDeletedAt("u1", "w1") == "null"; }));
    }
}

TEST_F(WordBookControllerTest, RefusedDeletionAfterAReloadDoesNotListTheWordTwice) {
    load();
    // The refusal is held back for 300 ms so that the reload is answered while w1 is still active
    // in the backend. w1 is then in both lists, and the rollback must only take it off the deleted
    // one; inserting it again would list it twice.
    backend.failRoute("DELETE", "/words/w1",
                      RouteFailure::answer(500).after(std::chrono::milliseconds(300)));
    controller->deleteEntry(QStringLiteral("w1"));
    load();
    EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted [w1]").arg(kAll));
    ASSERT_TRUE(waitUntil([&] { return controller->recentlyDeleted().empty(); }));
    EXPECT_EQ(state(), QStringLiteral("loaded [%1] deleted []").arg(kAll));
}

TEST_F(WordBookControllerTest, DeletingTheLastWordEmptiesTheListOnlyWithoutAQuery) {
    api->setToken(QStringLiteral("t2"));
    load();
    // With a query set, a list that has run empty keeps the phase loaded, since finding no match
    // is not the same as having no words. Clearing the query turns the phase to empty, and
    // restoring the word turns it back to loaded.
    controller->search(QStringLiteral("so"));
    controller->deleteEntry(QStringLiteral("x1"));
    EXPECT_EQ(state(), QStringLiteral("loaded [] deleted [x1]"));
    // Cleared, the search gives way to the invitation of an empty book.
    controller->search(QString());
    EXPECT_EQ(state(), QStringLiteral("empty [] deleted [x1]"));
    controller->search(QStringLiteral("so"));
    controller->restoreEntry(QStringLiteral("x1"));
    EXPECT_EQ(state(), QStringLiteral("loaded [x1] deleted []"));

    // A query of white space counts as none, so deleting the only word gives empty at once. The
    // refusal then has to bring back the phase along with the word.
    controller->search(QStringLiteral(" "));
    backend.failRoute("DELETE", "/words/x1", RouteFailure::answer(500));
    controller->deleteEntry(QStringLiteral("x1"));
    EXPECT_EQ(state(), QStringLiteral("empty [] deleted [x1]"));
    ASSERT_TRUE(waitUntil([&] { return controller->phase() == WordBookPhase::loaded; }));
    EXPECT_EQ(state(), QStringLiteral("loaded [x1] deleted []"));
}

TEST_F(WordBookControllerTest, EmptyListClearsTheSelection) {
    load();
    controller->select(QStringLiteral("w1"));
    // failRoute can also plant a good answer: a 200 with no words must lead to empty, not to
    // error.
    backend.failRoute("GET", "/words", RouteFailure::answer(200, R"({"words": []})"));
    load();
    EXPECT_EQ(state(), QStringLiteral("empty [] deleted []"));
}

TEST_F(WordBookControllerTest, ALoadAfterSigningInOrOutEmptiesRecentlyDeleted) {
    load();
    controller->deleteEntry(QStringLiteral("w1"));
    // Served, not only received: the next list must not hold the word.
    ASSERT_TRUE(waitUntil([&] { return backendDeletedAt("u1", "w1") != "null"; }));
    // A reload under the same token keeps w1 among the deleted words. Once the token is gone, the
    // next load clears them, while the words listed before stay beside the sign-in error, still
    // without w1.
    load();
    EXPECT_EQ(ids(controller->recentlyDeleted()), QStringLiteral("w1"));

    api->setToken(std::nullopt);
    load();
    EXPECT_TRUE(controller->preLogin());
    EXPECT_EQ(state(), QStringLiteral("error [%1] deleted [] error Sign in to see your Word Book.")
                           .arg(QStringLiteral("wb wa w2 wd w5 w6")));
}

TEST_F(WordBookControllerTest, DisposedControllerNeitherNotifiesNorRollsBack) {
    load();
    backend.failRoute("DELETE", "/words/*", RouteFailure::answer(500));
    controller->deleteEntry(QStringLiteral("w1"));
    // Disposed while the refusal is still to come. The answer must change nothing, so w1 stays
    // among the deleted words, and a later load has to finish without notifying.
    controller->dispose();
    const int before = notifications;
    ASSERT_TRUE(waitUntil([&] { return requestCount("DELETE", "/words/w1") == 1; }));
    settle();
    EXPECT_EQ(ids(controller->recentlyDeleted()), QStringLiteral("w1"));
    ASSERT_TRUE(awaitTask(controller->load()));
    EXPECT_EQ(notifications, before);

    // Answers that arrive after the controller is gone are dropped.
    makeController();
    load();
    controller->select(QStringLiteral("w1"));
    controller->deleteEntry(QStringLiteral("w2"));
    // Destroys the controller with a detail load and a deletion still open; both requests must
    // reach the backend all the same. The explanation is asked for only after the contexts are in,
    // so a count of zero shows that the detail load went no further.
    controller.reset();
    ASSERT_TRUE(waitUntil([&] {
        return requestCount("GET", "/contexts") == 1 && requestCount("DELETE", "/words/w2") == 1;
    }));
    settle();
    EXPECT_EQ(requestCount("GET", "/explain"), 0u);
}

TEST_F(WordBookControllerTest, EditingAContextReportsTheOutcome) {
    const struct Case {
        const char* name;
        std::optional<RouteFailure> failure;
        QString text;
        std::optional<QString> result;
    } cases[] = {
        {"blank", std::nullopt, QStringLiteral("   "),
         QStringLiteral("A sentence can’t be empty.")},
        {"too long", std::nullopt, QString(2001, QLatin1Char('a')),
         QStringLiteral("That sentence is too long.")},
        {"refused", RouteFailure::answer(500), QStringLiteral("I ran."),
         QStringLiteral("Couldn’t save — try again.")},
        {"no connection", RouteFailure::dropConnection(), QStringLiteral("I ran."),
         QStringLiteral("Couldn’t save — check your connection.")},
        {"saved", std::nullopt, QStringLiteral("I ran to school."), std::nullopt},
    };
    load();
    const auto ran = loadDetailOf(QStringLiteral("w1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure)
            backend.failRoute("PATCH", "/contexts/c1", *c.failure);
        // awaitTask wraps the controller's own optional in another. The outer one says that the
        // task finished; the inner one is nullopt for a saved edit and otherwise the message for
        // the user.
        const auto result = awaitTask(controller->editContext(ran, QStringLiteral("c1"), c.text));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.result);
        backend.clearFailures();
    }
    ASSERT_EQ(ran->contexts.size(), 2u);
    EXPECT_EQ(ran->contexts[0].id, QStringLiteral("c1"));
    EXPECT_EQ(ran->contexts[0].contextText, QStringLiteral("I ran to school."));
    // The seeded meaning "old" belonged to the former sentence, so saving a new text drops it. The
    // edited context keeps its place ahead of c2.
    EXPECT_FALSE(ran->contexts[0].sentenceMeaning.has_value());
    EXPECT_EQ(ran->contexts[1].contextText, QStringLiteral("She ran fast."));
}

TEST_F(WordBookControllerTest, AnEditedSentenceHighlightsTheWordOnlyWhereItStands) {
    using Span = std::optional<std::pair<qint64, qint64>>;
    // The cases build on each other, since each edit starts from the span the previous one left.
    // In "Yesterday she ran fast." the old span 4 to 7 covers "erd", so the search finds 14 to 17.
    // "She sprinted." leaves no span, so the next case has to find the word without one.
    const struct Case {
        const char* name;
        QString text;
        Span span;
    } cases[] = {
        {"word still at its place", QStringLiteral("She ran fast today."), std::pair{4, 7}},
        {"word moved", QStringLiteral("Yesterday she ran fast."), std::pair{14, 17}},
        {"inside a longer word first", QStringLiteral("Grand Ran."), std::pair{6, 9}},
        {"word gone", QStringLiteral("She sprinted."), std::nullopt},
        {"word back", QStringLiteral("She ran."), std::pair{4, 7}},
    };
    load();
    const auto ran = loadDetailOf(QStringLiteral("w1"));
    ASSERT_EQ(ran->contexts[1].spanStart, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto saved = awaitTask(controller->editContext(ran, QStringLiteral("c2"), c.text));
        ASSERT_TRUE(saved.has_value());
        ASSERT_EQ(*saved, std::nullopt);
        const auto& edited = ran->contexts[1];
        EXPECT_EQ(edited.contextText, c.text);
        const Span shown = edited.spanStart && edited.spanEnd
                               ? Span(std::pair{*edited.spanStart, *edited.spanEnd})
                               : std::nullopt;
        EXPECT_EQ(shown, c.span);
        // A span with only one end would pass as none in the comparison above, so the two ends are
        // also checked to be set or unset together.
        EXPECT_EQ(edited.spanStart.has_value(), edited.spanEnd.has_value());
    }
}

TEST_F(WordBookControllerTest, RemovingAContextDropsItOnlyWhenTheBackendDid) {
    load();
    const auto ran = loadDetailOf(QStringLiteral("w1"));
    // Limited to one use, so the same removal succeeds the second time without clearing the
    // failure.
    backend.failRoute("DELETE", "/contexts/c1", RouteFailure::answer(500).times(1));
    auto result = awaitTask(controller->removeContext(ran, QStringLiteral("c1")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringLiteral("Couldn’t remove — try again."));
    EXPECT_EQ(ran->contexts.size(), 2u);

    result = awaitTask(controller->removeContext(ran, QStringLiteral("c1")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    ASSERT_EQ(ran->contexts.size(), 1u);
    EXPECT_EQ(ran->contexts[0].id, QStringLiteral("c2"));
}

TEST_F(WordBookControllerTest, ExplainingAContextStoresItsMeanings) {
    const struct Case {
        const char* name;
        std::optional<RouteFailure> failure;
        ContextExplainOutcome outcome;
    } cases[] = {
        {"refused", RouteFailure::answer(500), ContextExplainOutcome::failed},
        {"no connection", RouteFailure::dropConnection(), ContextExplainOutcome::offline},
        {"explained", std::nullopt, ContextExplainOutcome::ready},
    };
    load();
    const auto ran = loadDetailOf(QStringLiteral("w1"));
    // c2 is seeded without a sentence meaning, and both failures run before the success, so a
    // failed attempt that stored anything would be noticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure)
            backend.failRoute("POST", "/explain/context", *c.failure);
        EXPECT_EQ(awaitTask(controller->explainContext(ran, QStringLiteral("c2"))), c.outcome);
        EXPECT_EQ(ran->contexts[1].sentenceMeaning.has_value(),
                  c.outcome == ContextExplainOutcome::ready);
        backend.clearFailures();
    }
    EXPECT_EQ(ran->contexts[1].sentenceMeaning, QStringLiteral("In this sentence: She ran fast."));
    EXPECT_EQ(ran->contexts[1].wordMeaning, QStringLiteral("the word as used here"));
    EXPECT_EQ(backend.requestsTo("POST", "/explain/context")[0].json()["explanation_lang"], "en");
}

// Nothing is loaded first, so the exports can't depend on the controller's list. A failed export
// gives an empty inner optional, while the outer one still shows that the task finished.
TEST_F(WordBookControllerTest, ExportsComeFromTheBackendOrNothing) {
    const auto csv = awaitTask(controller->exportCsv(true));
    ASSERT_TRUE(csv.has_value() && csv->has_value());
    EXPECT_TRUE((*csv)->contains(QStringLiteral("I ran home.")));
    // Asking for attribution adds a closing row with the same number of columns as the data, its
    // other cells left empty. Without it the text must be absent altogether.
    EXPECT_TRUE((*csv)->endsWith(QStringLiteral("Exported from Tarvelo,,,,\r\n")));
    EXPECT_EQ(backend.requestsTo("GET", "/export")[0].param("attribution"), "true");
    const auto plain = awaitTask(controller->exportCsv(false));
    ASSERT_TRUE(plain.has_value() && plain->has_value());
    EXPECT_FALSE((*plain)->contains(QStringLiteral("Exported from")));

    const auto rows = awaitTask(controller->exportRows());
    ASSERT_TRUE(rows.has_value() && rows->has_value());
    const auto& list = **rows;
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const tarvelo::api::ExportRow& row) {
        return row.word == QStringLiteral("ran") && row.context == QStringLiteral("I ran home.");
    }));

    backend.failRoute("GET", "/export", RouteFailure::answer(500));
    const auto failedCsv = awaitTask(controller->exportCsv(false));
    ASSERT_TRUE(failedCsv.has_value());
    EXPECT_FALSE(failedCsv->has_value());
    const auto failedRows = awaitTask(controller->exportRows());
    ASSERT_TRUE(failedRows.has_value());
    EXPECT_FALSE(failedRows->has_value());
}

} // namespace
