/*
 * Runs TarveloApi operations against a fake backend and checks both directions: the request that
 * goes out and the value or error that comes back. A table of cases drives the first test, which
 * plays every case against a working backend, an error answer and a dropped connection. The later
 * tests use the same seeded World for parsed answers, token handling, refused words, claim batches
 * and export bodies. Calls are coroutines, so outcomeOf runs each to its end and holds its value
 * or exception. Expected ids and texts come from the seed, so a change there must be matched in
 * the tests.
 */
#include "tarvelo_api/src/client.h"
#include "tarvelo_api/tests/outcome.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/backend_client.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tarvelo::api;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::outcomeOf;

namespace {

constexpr const char* kSeed = R"({
  "explanations": {"ran": {"summary": "past of run", "readings": [{"ipaUs": "ræn",
                   "senses": [{"pos": "verb", "gloss": "moved fast"}]}]}},
  "notAWords": ["qzxv"],
  "accounts": [{"id": "u1", "email": "a@example.test", "token": "t1",
    "account": {"reminder_enabled": true, "reminder_time": "08:30"},
    "words": [{"id": "w1", "surface_unit": "ran", "contexts": [{"id": "c1", "text": "I ran home.",
               "span_start": 2, "span_end": 5}]},
              {"id": "w2", "surface_unit": "give up", "deleted_at": 5}]}]})";

// A fresh backend with one signed-in account, and a client pointed at it.
struct World {
    // The seed goes in before the client exists, and the token set here has to equal the "t1" of
    // the seeded account, or the calls that need a signed-in user would not find it.
    World() {
        backend.seed(Json::parse(kSeed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        api->setToken(QStringLiteral("t1"));
    }

    // Needs at least one recorded request, because back() on an empty list is undefined. For an
    // operation that sends several requests this is the final one.
    tarvelo::fake_backend::RecordedRequest last() const { return backend.requests().back(); }

    // Declared before the client so that it is destroyed after it; the client never outlives the
    // server it points at.
    FakeBackend backend;
    std::unique_ptr<TarveloApi> api;
};

// The parameters are in the opposite order to the fields: the event id comes first here because
// tests vary it most, while SyncEvent starts with the word id. Rating::good appears as 3 in the
// expected bodies, and the fixed timestamp lets those bodies be compared as exact text.
SyncEvent event(const char* id, const char* wordId = "w1") {
    return {QString::fromUtf8(wordId), QString::fromUtf8(id), Rating::good, 1700000000000,
            QStringLiteral("app")};
}

// Drops the result so that operations with different return types all fit the one Call signature.
// An exception still passes through the co_await, so failures reach outcomeOf unchanged. The task
// is taken by value and therefore lives in the coroutine frame until it ends.
template <typename T> QCoro::Task<void> ignoring(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The code is only checked after one has been requested, so both steps run in order. The last
// recorded request is then the verify call, which is the one its table case describes. The client
// is held by reference and must outlive the task.
QCoro::Task<void> emailRoundTrip(TarveloApi& api) {
    co_await api.startEmailSignIn(QStringLiteral("a@example.test"));
    co_await api.verifyEmailCode(QStringLiteral("a@example.test"), QStringLiteral("123456"));
}

using Call = std::function<QCoro::Task<void>(TarveloApi&)>;

// One row of the table: an operation with the request it must produce. The method and the path
// part of the target also select the route that is made to fail, so one row serves the success and
// both failure runs.
struct Case {
    const char* name;
    Call call;
    const char* method;
    // Path and query exactly as sent, so the order of the query parameters counts too.
    const char* target;
    // The exact body, "" for none.
    const char* body;
    // Compared with the presence of the authorization header, not with its content. It is false
    // for the sign-in calls even though the World's client already holds a token.
    bool sendsToken;
};

// Bodies are compared as text, so key order and the absence of spaces are part of what each case
// fixes. A new operation needs a row here to get the request check and both failure checks.
std::vector<Case> cases() {
    const auto words = [](TarveloApi& a) { return ignoring(a.listWords()); };
    return {
        {"signInWithApple",
         [](TarveloApi& a) { return ignoring(a.signInWithApple(QStringLiteral("cred"))); }, "POST",
         "/auth/session", R"({"provider":"apple","credential":"cred"})", false},
        {"signInWithGoogle",
         [](TarveloApi& a) { return ignoring(a.signInWithGoogle(QStringLiteral("cred"))); }, "POST",
         "/auth/session", R"({"provider":"google","credential":"cred"})", false},
        {"startEmailSignIn",
         [](TarveloApi& a) { return a.startEmailSignIn(QStringLiteral("a@example.test")); }, "POST",
         "/auth/email/start", R"({"email":"a@example.test"})", false},
        {"verifyEmailCode", emailRoundTrip, "POST", "/auth/email/verify",
         R"({"email":"a@example.test","code":"123456"})", false},
        {"me", [](TarveloApi& a) { return ignoring(a.me()); }, "GET", "/auth/me", "", true},
        {"signOut", [](TarveloApi& a) { return a.signOut(); }, "POST", "/auth/signout", "", true},
        {"updateAccount, every change",
         [](TarveloApi& a) {
             // The values are positional: explanation language, whether it follows the learning
             // language, learning language, reminder switch, reminder time. The explicit false has
             // to show up in the body, which tells "set to false" apart from "not set".
             return ignoring(a.updateAccount({QStringLiteral("de"), false, QStringLiteral("en"),
                                              true, QStringLiteral("07:15")}));
         },
         "PATCH", "/account",
         R"({"explanation_language":"de","explanation_follows_learning":false,"learning_language":"en",)"
         R"("reminder_enabled":true,"reminder_time":"07:15"})",
         true},
        {"updateAccount, reminder time only",
         [](TarveloApi& a) {
             // Fields left unset must be missing from the body instead of being sent as null, so a
             // change of one setting does not touch the others. With no change at all the next
             // case still expects a request, with the body "{}".
             TarveloApi::AccountChanges changes;
             changes.reminderTime = QStringLiteral("21:00");
             return ignoring(a.updateAccount(changes));
         },
         "PATCH", "/account", R"({"reminder_time":"21:00"})", true},
        {"updateAccount, nothing", [](TarveloApi& a) { return ignoring(a.updateAccount({})); },
         "PATCH", "/account", "{}", true},
        {"deleteAccount", [](TarveloApi& a) { return a.deleteAccount(); }, "DELETE", "/account", "",
         true},
        {"listWords", words, "GET", "/words", "", true},
        {"claim",
         [](TarveloApi& a) {
             // The two rows cover a claim with and without a context. An empty optional leaves its
             // key out: row r2 has no "context", and the context of r1 shows nothing for its last
             // member. The span 3 to 9 covers "walked" in "We walked.", end exclusive.
             std::vector<ClaimRow> rows{
                 {QStringLiteral("r1"), QStringLiteral("walked"), QStringLiteral("en"),
                  ClaimContext{QStringLiteral("We walked."), QStringLiteral("en"), 3, 9,
                               std::nullopt}},
                 {QStringLiteral("r2"), QStringLiteral("ran"), QStringLiteral("en"), std::nullopt}};
             return ignoring(a.claim(QStringLiteral("INSTALL-1"), rows));
         },
         "POST", "/words/claim",
         R"({"install_id":"INSTALL-1","rows":[{"client_row_id":"r1","surface_unit":"walked",)"
         R"("target_language":"en","context":{"text":"We walked.","context_language":"en","span_start":3,)"
         R"("span_end":9}},{"client_row_id":"r2","surface_unit":"ran","target_language":"en"}]})",
         true},
        {"restoreWord", [](TarveloApi& a) { return a.restoreWord(QStringLiteral("w2")); }, "POST",
         "/words/w2/restore", "", true},
        {"deleteWord", [](TarveloApi& a) { return a.deleteWord(QStringLiteral("w1")); }, "DELETE",
         "/words/w1", "", true},
        {"dueReviews", [](TarveloApi& a) { return ignoring(a.dueReviews()); }, "GET", "/review/due",
         "", true},
        {"submitReview", [](TarveloApi& a) { return a.submitReview(event("e1")); }, "POST",
         "/review",
         R"({"word_id":"w1","event_id":"e1","rating":3,"client_review_ts":1700000000000,"source":"app"})",
         true},
        {"sync",
         [](TarveloApi& a) {
             // Both events concern the same word and differ only in their event id. Both must be
             // sent, in the given order.
             return ignoring(a.sync({event("e1"), event("e2")}));
         },
         "POST", "/sync",
         R"({"events":[{"word_id":"w1","event_id":"e1","rating":3,"client_review_ts":1700000000000,)"
         R"("source":"app"},{"word_id":"w1","event_id":"e2","rating":3,"client_review_ts":1700000000000,)"
         R"("source":"app"}]})",
         true},
        {"explain",
         [](TarveloApi& a) {
             // Without a word id the word_id parameter is left out of the query. Both languages
             // are "en" here, so a mix-up of the two would go unnoticed; the next case uses "en"
             // and "de" to catch that.
             return ignoring(
                 a.explain(QStringLiteral("ran"), QStringLiteral("en"), QStringLiteral("en")));
         },
         "GET", "/explain?unit=ran&target=en&explanation_lang=en", "", true},
        {"explain with a word",
         [](TarveloApi& a) {
             return ignoring(a.explain(QStringLiteral("ran"), QStringLiteral("en"),
                                       QStringLiteral("de"), QStringLiteral("w1")));
         },
         "GET", "/explain?unit=ran&target=en&explanation_lang=de&word_id=w1", "", true},
        {"explainContextPreview",
         [](TarveloApi& a) {
             // The argument order (text, explanation language, unit, target language) differs from
             // the key order of the body. The distinct values "de" and "en" make swapped languages
             // visible.
             return ignoring(a.explainContextPreview(QStringLiteral("I ran home."),
                                                     QStringLiteral("de"), QStringLiteral("ran"),
                                                     QStringLiteral("en")));
         },
         "POST", "/explain/context/preview",
         R"({"surface_unit":"ran","context_text":"I ran home.","target_language":"en","explanation_lang":"de"})",
         true},
        {"explainContext",
         [](TarveloApi& a) {
             return ignoring(a.explainContext(QStringLiteral("c1"), QStringLiteral("de")));
         },
         "POST", "/explain/context", R"({"word_context_id":"c1","explanation_lang":"de"})", true},
        {"contexts", [](TarveloApi& a) { return ignoring(a.contexts(QStringLiteral("w1"))); },
         "GET", "/contexts?word_id=w1", "", true},
        {"editContext",
         [](TarveloApi& a) {
             return a.editContext(QStringLiteral("c1"), QStringLiteral("We ran home."));
         },
         "PATCH", "/contexts/c1", R"({"context_text":"We ran home."})", true},
        {"deleteContext", [](TarveloApi& a) { return a.deleteContext(QStringLiteral("c1")); },
         "DELETE", "/contexts/c1", "", true},
        {"exportCsv", [](TarveloApi& a) { return ignoring(a.exportCsv()); }, "GET",
         "/export?format=csv", "", true},
        {"exportCsv with attribution", [](TarveloApi& a) { return ignoring(a.exportCsv(true)); },
         "GET", "/export?format=csv&attribution=true", "", true},
        {"exportRows", [](TarveloApi& a) { return ignoring(a.exportRows()); }, "GET",
         "/export?format=json", "", true},
        {"postMetrics",
         [](TarveloApi& a) {
             // The unset optional of the event produces no key in the body, while the client adds
             // contractVersion, which the batch does not set here.
             MetricBatch batch{QStringLiteral("INSTALL-1"),
                               QStringLiteral("linux"),
                               QStringLiteral("0.1.0"),
                               {MetricEvent{QStringLiteral("capture_empty"), std::nullopt, 9,
                                            Json{{"selToPanelMs", 120}}}}};
             return ignoring(a.postMetrics(batch));
         },
         "POST", "/metrics",
         R"({"installId":"INSTALL-1","platform":"linux","appVersion":"0.1.0","contractVersion":1,)"
         R"("events":[{"eventType":"capture_empty","clientTs":9,"metadata":{"selToPanelMs":120}}]})",
         true},
    };
}

// Failures are registered by path, without the query: "/export?format=csv" becomes "/export". When
// there is no '?', find returns npos and substr keeps the whole text.
std::string pathOf(const char* target) {
    const std::string text(target);
    return text.substr(0, text.find('?'));
}

} // namespace

// Every run gets its own World, so a token dropped by signOut or a failure set for one run cannot
// affect the next. The scoped trace puts the case name into each message, which is needed because
// all rows share the same lines.
TEST(OperationsTest, EachSendsItsRequestAndTellsTheFailureClassesApart) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        {
            World world;
            const auto outcome = outcomeOf(c.call(*world.api));
            EXPECT_TRUE(outcome.value.has_value()) << outcome.otherFailure();
            // Read after the call has ended, so the operation's final request is the one compared.
            const auto request = world.last();
            EXPECT_EQ(request.method, c.method);
            EXPECT_EQ(request.target, c.target);
            EXPECT_EQ(request.body, c.body);
            EXPECT_EQ(request.header("authorization").has_value(), c.sendsToken);
        }
        {
            World world;
            // A server that answers with an error must surface as an ApiException carrying the
            // status and the "error" field of the body. The assertion guards the dereferences that
            // follow, and when it fails it ends the whole test, leaving out the remaining cases.
            world.backend.failRoute(
                c.method, pathOf(c.target),
                RouteFailure::answer(503, R"({"error":"maintenance","detail":"back soon"})"));
            const auto outcome = outcomeOf(c.call(*world.api));
            ASSERT_TRUE(outcome.apiError().has_value()) << outcome.otherFailure();
            EXPECT_EQ(outcome.apiError()->status(), 503);
            EXPECT_EQ(outcome.apiError()->error(), "maintenance");
        }
        {
            World world;
            // No answer at all must not look like an answer from the server: there is no value and
            // no ApiException, but another exception with a text. Requiring the text also tells
            // this apart from an Outcome in which nothing was recorded.
            world.backend.failRoute(c.method, pathOf(c.target), RouteFailure::dropConnection());
            const auto outcome = outcomeOf(c.call(*world.api));
            EXPECT_FALSE(outcome.value.has_value());
            EXPECT_FALSE(outcome.apiError().has_value());
            EXPECT_FALSE(outcome.otherFailure().empty());
        }
    }
}

// The calls share one World and their order matters: the due list is read before the sync applies
// a review to w1, while that word still counts as new.
TEST(OperationsTest, AnswersAreParsed) {
    World world;
    TarveloApi& api = *world.api;

    const auto account = outcomeOf(api.me()).value;
    ASSERT_TRUE(account.has_value());
    // The seed names neither a time zone nor a learning language, so UTC and "en" are defaults
    // filled in outside it.
    EXPECT_EQ(account->toString(), "Account(u1, tz: UTC, learning: en)");
    EXPECT_TRUE(account->reminderEnabled);
    EXPECT_EQ(account->reminderTime, QStringLiteral("08:30"));

    const auto words = outcomeOf(api.listWords()).value;
    ASSERT_TRUE(words.has_value());
    ASSERT_EQ(words->size(), 2u);
    EXPECT_EQ((*words)[0].toString(), "Word(w1, \"ran\" [en], ExplanationState.ready)");
    // The seed does not mark "give up" as a phrase. The word is deleted but still listed, with its
    // deletion time, which is why two words are expected above.
    EXPECT_TRUE((*words)[1].isPhrase);
    EXPECT_EQ((*words)[1].deletedAt, 5);

    const auto due = outcomeOf(api.dueReviews()).value;
    ASSERT_TRUE(due.has_value());
    ASSERT_EQ(due->newCards.size(), 1u) << "the deleted word is not due";
    EXPECT_EQ(due->newCards[0].toString(), "DueCard(w1, \"ran\", CardState.isNew, new: true)");
    // A card that has never been reviewed is reported in newCards and does not add to dueCount.
    EXPECT_EQ(due->dueCount, 0);

    const auto contexts = outcomeOf(api.contexts(QStringLiteral("w1"))).value;
    ASSERT_TRUE(contexts.has_value());
    ASSERT_EQ(contexts->size(), 1u);
    EXPECT_EQ((*contexts)[0].contextText, "I ran home.");
    EXPECT_EQ((*contexts)[0].spanStart, 2);

    const auto explained =
        outcomeOf(api.explain(QStringLiteral("ran"), QStringLiteral("en"), QStringLiteral("en")))
            .value;
    ASSERT_TRUE(explained.has_value());
    EXPECT_EQ(explained->status, ExplainStatus::hit);
    // Checks the explanation and then its primary sense before the next line follows both
    // pointers.
    ASSERT_TRUE(explained->explanation && explained->explanation->primarySense());
    EXPECT_EQ(explained->explanation->primarySense()->gloss, "moved fast");

    const auto preview =
        outcomeOf(api.explainContextPreview(QStringLiteral("I ran home."), QStringLiteral("en"),
                                            QStringLiteral("ran"), QStringLiteral("en")))
            .value;
    ASSERT_TRUE(preview.has_value());
    EXPECT_FALSE(preview->previewHandle.isEmpty());

    const auto meaning =
        outcomeOf(api.explainContext(QStringLiteral("c1"), QStringLiteral("en"))).value;
    ASSERT_TRUE(meaning.has_value());
    EXPECT_FALSE(meaning->wordMeaning.isEmpty());

    const auto rows = outcomeOf(api.exportRows()).value;
    ASSERT_TRUE(rows.has_value());
    // Two words are seeded but the deleted one is not exported. The definition is the gloss of the
    // seeded explanation.
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].context, "I ran home.");
    EXPECT_EQ((*rows)[0].definition, "moved fast");
    // The seeded context names no language, which leaves the empty column between the two commas.
    // Every line ends in CR LF, including the last. An Outcome without a value compares unequal,
    // so no separate check is needed.
    EXPECT_EQ(outcomeOf(api.exportCsv()).value, "word,context,context_language,definition,target_"
                                                "language\r\nran,I ran home.,,moved fast,en\r\n");

    // One unknown word does not fail the whole call. The results line up with the events: e1 is
    // applied, and e2, which names the word "missing", comes back as notFound.
    const auto synced = outcomeOf(api.sync({event("e1"), event("e2", "missing")})).value;
    ASSERT_TRUE(synced.has_value());
    ASSERT_EQ(synced->size(), 2u);
    EXPECT_EQ((*synced)[0].status, ReviewStatus::applied);
    EXPECT_EQ((*synced)[1].status, ReviewStatus::notFound);

    const auto ingest =
        outcomeOf(api.postMetrics(
                      MetricBatch{QStringLiteral("I"), QStringLiteral("linux"), std::nullopt, {}}))
            .value;
    ASSERT_TRUE(ingest.has_value());
    EXPECT_EQ(ingest->accepted, 0);
}

TEST(OperationsTest, SignInAdoptsTheTokenOnlyFromAParsedSession) {
    World world;
    TarveloApi& api = *world.api;
    // Starts signed out, so that a token found afterwards can only have come from the sign-in.
    api.setToken(std::nullopt);

    ASSERT_TRUE(outcomeOf(emailRoundTrip(api)).value.has_value());
    ASSERT_TRUE(api.token().has_value());
    // Asks the backend itself whether it knows the token, which shows that the client kept the
    // issued one and not just some text.
    EXPECT_TRUE(world.backend.withState(
        [&](auto& state) { return state.hasSession(api.token()->toStdString()); }));
    EXPECT_EQ(outcomeOf(api.me()).value->id, "u1");

    const std::optional<QString> before = api.token();
    // The answer is a 200 with a token but without the rest of a session. Parsing has to fail
    // before the token is stored, so the client keeps the one from the earlier sign-in. The
    // failure is not an ApiException, because the server reported no error.
    world.backend.failRoute("POST", "/auth/session",
                            RouteFailure::answer(200, R"({"token": "x"})"));
    const auto unparsable = outcomeOf(api.signInWithGoogle(QStringLiteral("cred")));
    EXPECT_FALSE(unparsable.value.has_value());
    EXPECT_FALSE(unparsable.apiError().has_value());
    EXPECT_EQ(api.token(), before);
}

// The two operations treat a failure differently. After signOut the token is gone even if the
// server was never reached, while a failed deletion keeps it, since the account still exists and
// the user must be able to try again.
TEST(OperationsTest, SignOutAlwaysDropsTheTokenAndDeletionOnlyOnSuccess) {
    {
        World world;
        world.backend.failRoute("POST", "/auth/signout", RouteFailure::dropConnection());
        const auto outcome = outcomeOf(world.api->signOut());
        EXPECT_FALSE(outcome.otherFailure().empty()) << "the failure still reaches the caller";
        EXPECT_FALSE(world.api->hasToken());
    }
    {
        World world;
        world.backend.failRoute("DELETE", "/account", RouteFailure::answer(500));
        EXPECT_TRUE(outcomeOf(world.api->deleteAccount()).apiError().has_value());
        EXPECT_EQ(world.api->token(), QStringLiteral("t1"));
        // Removes the 500 so that the same client can repeat the deletion, this time with success.
        world.backend.clearFailures();
        EXPECT_TRUE(outcomeOf(world.api->deleteAccount()).value.has_value());
        EXPECT_FALSE(world.api->hasToken());
    }
}

TEST(OperationsTest, ExplainTurnsNotAWordIntoAResult) {
    World world;
    // The seed lists "qzxv" as not a word. The refusal arrives as a normal result with its own
    // status and no explanation, so callers need no exception handling for it.
    const auto notAWord = outcomeOf(
        world.api->explain(QStringLiteral("qzxv"), QStringLiteral("en"), QStringLiteral("en")));
    ASSERT_TRUE(notAWord.value.has_value()) << notAWord.otherFailure();
    EXPECT_EQ(notAWord.value->status, ExplainStatus::notAWord);
    EXPECT_FALSE(notAWord.value->explanation.has_value());

    // A different refusal on the same route must still be thrown, so the conversion may not
    // swallow every error.
    world.backend.failRoute("GET", "/explain",
                            RouteFailure::answer(422, R"({"error":"too_long"})"));
    const auto other = outcomeOf(
        world.api->explain(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("en")));
    ASSERT_TRUE(other.apiError().has_value());
    EXPECT_EQ(other.apiError()->error(), "too_long");
}

TEST(OperationsTest, ClaimsGoInBatchesOfAtMost500) {
    World world;
    std::vector<ClaimRow> rows;
    // 1200 is not a multiple of 500, so the split has two full batches and a remainder of 200. The
    // numbered ids let the last entry, r1199, show that nothing was lost at the end.
    for (int i = 0; i < 1200; ++i)
        rows.push_back({QStringLiteral("r%1").arg(i), QStringLiteral("word%1").arg(i),
                        QStringLiteral("en"), std::nullopt});

    const auto batches = claimBatches(rows);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 500u);
    EXPECT_EQ(batches[1].size(), 500u);
    EXPECT_EQ(batches[2].size(), 200u);
    EXPECT_EQ(batches[2].back().clientRowId, "r1199");
    // No rows give no batches, so a caller looping over them sends nothing.
    EXPECT_TRUE(claimBatches({}).empty());

    std::size_t accepted = 0;
    for (const auto& batch : batches) {
        const auto results = outcomeOf(world.api->claim(QStringLiteral("INSTALL-1"), batch)).value;
        ASSERT_TRUE(results.has_value());
        for (const ClaimResult& result : *results)
            accepted += result.accepted() ? 1 : 0;
    }
    EXPECT_EQ(accepted, 1200u);
    // Counted before the loop below, which sends further claims.
    EXPECT_EQ(world.backend.requestsTo("POST", "/words/claim").size(), 3u);

    // An empty result list and a body without the "results" key both read as no results, not as a
    // parse failure.
    for (const char* answer : {R"({"results": []})", "{}"}) {
        SCOPED_TRACE(answer);
        // Removes the answer of the previous pass, so that the one registered next is the one that
        // is served.
        world.backend.clearFailures();
        world.backend.failRoute("POST", "/words/claim", RouteFailure::answer(200, answer));
        const auto empty =
            outcomeOf(world.api->claim(QStringLiteral("INSTALL-1"), batches[2])).value;
        ASSERT_TRUE(empty.has_value());
        EXPECT_TRUE(empty->empty());
    }
}

TEST(OperationsTest, ExportRowsReadEmptyAndErrorAnswers) {
    World world;
    // A 200 with an empty body means no rows, although an empty text is not valid JSON. times(1)
    // uses this answer up with the first call, leaving the route free for the error set below.
    world.backend.failRoute("GET", "/export", RouteFailure::answer(200, "").times(1));
    const auto empty = outcomeOf(world.api->exportRows());
    ASSERT_TRUE(empty.value.has_value());
    EXPECT_TRUE(empty.value->empty());

    world.backend.failRoute("GET", "/export",
                            RouteFailure::answer(403, R"({"error":"export_disabled"})"));
    const auto refused = outcomeOf(world.api->exportRows());
    ASSERT_TRUE(refused.apiError().has_value());
    EXPECT_EQ(refused.apiError()->error(), "export_disabled");
}
