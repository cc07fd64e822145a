/*
 * Checks the path of a word look-up: the unit is trimmed and screened, the cache is asked, and
 * only on a miss does the overlay show loading while the backend is called. The answer goes to the
 * host first and into the cache after the host accepts it. Each call makes earlier ones stale,
 * even a call that sends nothing. Results are read from the host's recorded updates, the backend's
 * request count and the repository's cache.
 */
#include "tarvelo/src/capture_flow/overlay_explanation_controller.h"
#include "tarvelo/src/capture_flow/tests/overlay_controllers_fixture.h"

#include <QCoroTask>
#include <chrono>

using namespace std::chrono_literals;
using namespace tarvelo;
using fake_backend::Json;
using fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;

namespace {

constexpr const char* kLoading = "updateExplanation {phase:\"loading\"}";
constexpr const char* kNotAWord = "updateExplanation {phase:\"not_a_word\"}";
constexpr const char* kFailed = "updateExplanation {phase:\"failed\"}";

// A first reading without senses, a sense without a part of speech, and a history.
constexpr const char* kSeed = R"({
  "notAWords": ["blorpt"],
  "explanations": {
    "serendipity": {
      "summary": "Luck in finding things.",
      "origin": {"core": "From a tale.", "evolution": [{"title": "1754", "text": "Coined."}]},
      "readings": [
        {"ipaUs": "a", "ipaUk": "b", "senses": []},
        {"ipaUs": "c", "ipaUk": "d",
         "senses": [{"pos": "noun", "gloss": "happy chance"}, {"pos": null, "gloss": "luck"}]}]},
    "plain": {
      "summary": "",
      "origin": {"core": "", "evolution": [{"title": "", "text": ""}]},
      "readings": [{"ipaUs": "", "ipaUk": "", "senses": [{"pos": null, "gloss": "simple"}]}]},
    "hollow": {"summary": "Nothing here.", "origin": null,
               "readings": [{"ipaUs": "x", "ipaUk": "y", "senses": []}]}
  }})";

// The top-level meaning and part of speech come from the first sense found across the readings.
// The first reading has none, so they are taken from the second: "happy chance", noun. The empty
// reading is still listed, and a sense without a part of speech keeps pos:null.
constexpr const char* kSerendipityReady =
    "updateExplanation {meaning:\"happy chance\",origin:{core:\"From a tale.\",evolution:"
    "[{text:\"Coined.\",title:\"1754\"}]},phase:\"ready\",pos:\"noun\",readings:[{ipaUk:\"b\","
    "ipaUs:\"a\",senses:[]},{ipaUk:\"d\",ipaUs:\"c\",senses:[{gloss:\"happy chance\",pos:"
    "\"noun\"},{gloss:\"luck\",pos:null}]}],summary:\"Luck in finding things.\"}";

class OverlayExplanationControllerTest : public tarvelo::testing::OverlayControllersTest {
protected:
    OverlayExplanationControllerTest() {
        backend.seed(Json::parse(kSeed));
        controller = std::make_unique<OverlayExplanationController>(
            *api, repository->native(), OverlayExplanationController::cacheReaderOver(*repository),
            OverlayExplanationController::cacheWriterOver(*repository));
    }

    // The unit comes first here for the sake of the defaults, whereas explainFor() takes the
    // explanation language, the target and then the unit.
    void explain(const QString& unit, const QString& target = QStringLiteral("en"),
                 const QString& explanationLanguage = QStringLiteral("en")) {
        ASSERT_TRUE(awaitTask(controller->explainFor(explanationLanguage, target, unit)));
    }
    size_t backendCalls() const { return backend.requestsTo("GET", "/explain").size(); }
    // Looks under English for both languages, so it can speak only for calls made with explain()'s
    // defaults.
    bool cached(const QString& unit) const {
        return repository->cachedExplanation(QStringLiteral("en"), unit, QStringLiteral("en"))
            .has_value();
    }

    // Held by pointer so that a test can put a controller over another backend in its place.
    std::unique_ptr<OverlayExplanationController> controller;
};

} // namespace

TEST_F(OverlayExplanationControllerTest, MissAsksTheBackendThenCachesSoTheNextCallIsAHit) {
    explain(QStringLiteral("  serendipity "));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")),
              QStringList({kLoading, kSerendipityReady}));
    const auto requests = backend.requestsTo("GET", "/explain");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("unit"), "serendipity");
    EXPECT_EQ(requests[0].param("target"), "en");
    EXPECT_EQ(requests[0].param("explanation_lang"), "en");
    EXPECT_TRUE(cached(QStringLiteral("serendipity")));

    // The cache keeps only readings with senses, so the hit lists the second reading alone.
    host->calls.clear();
    // A hit sends ready without a loading phase, and the unpadded unit finds what the padded one
    // stored.
    explain(QStringLiteral("serendipity"));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")),
              QStringList({"updateExplanation {meaning:\"happy chance\",origin:{core:\"From a "
                           "tale.\",evolution:[{text:\"Coined.\",title:\"1754\"}]},phase:"
                           "\"ready\",pos:\"noun\",readings:[{ipaUk:\"d\",ipaUs:\"c\",senses:["
                           "{gloss:\"happy chance\",pos:\"noun\"},{gloss:\"luck\",pos:null}]}],"
                           "summary:\"Luck in finding things.\"}"}));
    EXPECT_EQ(backendCalls(), 1u);
}

// An origin counts as empty when its core is blank and its one evolution entry has neither title
// nor text. The null part of speech is left out at the top level but stays as pos:null inside the
// sense.
TEST_F(OverlayExplanationControllerTest, EmptySummaryAndEmptyOriginAreLeftOut) {
    explain(QStringLiteral("plain"));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")),
              QStringList({kLoading, "updateExplanation {meaning:\"simple\",phase:\"ready\","
                                     "readings:[{ipaUk:\"\",ipaUs:\"\",senses:[{gloss:\"simple\","
                                     "pos:null}]}]}"}));
}

TEST_F(OverlayExplanationControllerTest, CallsThatStopBeforeTheBackend) {
    struct Case {
        const char* name;
        QString unit;
        QString target;
        QStringList sent;
    };
    // A blank unit and a German target are silent, while a link or digits are judged locally and
    // give not_a_word with no loading before it. The target EN-gb still counts as English,
    // regardless of case and region; otherwise the last case would be silent as well.
    const Case cases[] = {
        {"blank unit", QStringLiteral("   "), QStringLiteral("en"), {}},
        {"German target", QStringLiteral("Hund"), QStringLiteral("de"), {}},
        {"link", QStringLiteral("https://example.test"), QStringLiteral("en"), {kNotAWord}},
        {"no letters", QStringLiteral("1234"), QStringLiteral("EN-gb"), {kNotAWord}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->calls.clear();
        explain(c.unit, c.target);
        EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")), c.sent);
    }
    EXPECT_EQ(backendCalls(), 0u);
    // Four calls, four generations: the silent ones count too, which is what lets them make an
    // earlier answer stale.
    EXPECT_EQ(controller->generation(), 4);
}

TEST_F(OverlayExplanationControllerTest, BackendOutcomesWithoutAnExplanationCacheNothing) {
    struct Case {
        const char* name;
        QString unit;
        std::optional<RouteFailure> failure;
        const char* last;
    };
    // The last three cases ask for a word that has a seeded explanation, so the failure alone
    // decides the outcome. Had one of them cached it, the next would be a hit and show no loading.
    const Case cases[] = {
        {"not a word", QStringLiteral("blorpt"), std::nullopt, kNotAWord},
        {"readings without senses", QStringLiteral("hollow"), std::nullopt, kFailed},
        {"no explanation while signed out", QStringLiteral("unknown"), std::nullopt, kFailed},
        {"server error", QStringLiteral("serendipity"), RouteFailure::answer(500), kFailed},
        {"connection dropped", QStringLiteral("serendipity"), RouteFailure::dropConnection(),
         kFailed},
        {"unreadable answer", QStringLiteral("serendipity"),
         RouteFailure::answer(200, "not json", "text/plain"), kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        if (c.failure)
            backend.failRoute("GET", "/explain", *c.failure);
        host->calls.clear();
        explain(c.unit);
        EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")), QStringList({kLoading, c.last}));
        EXPECT_FALSE(cached(c.unit));
    }
}

// The co_return is never reached, but it makes this a coroutine: the exception is then stored in
// the task and thrown where that is awaited, not at the call.
QCoro::Task<QString> noBackend() {
    throw api::BackendUnavailable(QStringLiteral("Tarvelo’s backend couldn’t start: port taken"));
    co_return QString();
}

// No backend at all is told on the card in its own words, not as one failed look-up.
TEST_F(OverlayExplanationControllerTest, NoBackendSaysWhyOnTheCard) {
    api::TarveloApi unreachable(nullptr, noBackend);
    controller = std::make_unique<OverlayExplanationController>(
        unreachable, repository->native(),
        OverlayExplanationController::cacheReaderOver(*repository),
        OverlayExplanationController::cacheWriterOver(*repository));
    explain(QStringLiteral("serendipity"));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")),
              QStringList({kLoading, "updateExplanation {phase:\"failed\",problem:\"Tarvelo’s "
                                     "backend couldn’t start: port taken\"}"}));
    EXPECT_EQ(backendCalls(), 0u);
    // The controller was built over the local api object, which ends with this test, while the
    // fixture's member would live on; it is destroyed here first.
    controller.reset();
}

TEST_F(OverlayExplanationControllerTest, StaleExplanationIsDropped) {
    struct Case {
        const char* name;
        RouteFailure firstAnswer;
        QString secondUnit;
        QStringList sent;
    };
    // The first unit has no seeded explanation, so if its late answer were not dropped, a failed
    // update would follow the loading line. It is never cached either, so each case starts with
    // loading. With plain, the second loading belongs to the new call.
    const Case cases[] = {
        {"answer superseded by a call that sends nothing",
         RouteFailure::slow(400ms).times(1),
         QStringLiteral(" "),
         {kLoading}},
        {"answer withdrawn by the overlay, its unit emptied",
         RouteFailure::slow(400ms).times(1),
         QString(),
         {kLoading}},
        {"failure superseded by a call that sends nothing",
         RouteFailure::answer(500).after(400ms).times(1),
         QStringLiteral("Hund"),
         {kLoading}},
        {"answer superseded by another word",
         RouteFailure::slow(400ms).times(1),
         QStringLiteral("plain"),
         {kLoading, kLoading,
          "updateExplanation {meaning:\"simple\",phase:\"ready\",readings:[{ipaUk:\"\",ipaUs:"
          "\"\",senses:[{gloss:\"simple\",pos:null}]}]}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        backend.failRoute("GET", "/explain", c.firstAnswer);
        host->calls.clear();
        auto first = controller->explainFor(QStringLiteral("en"), QStringLiteral("en"),
                                            QStringLiteral("unknown"));
        ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return !host->calls.isEmpty(); }));
        // Hund is silent only with a German target; with English it would go to the backend.
        const QString target =
            c.secondUnit == QLatin1String("Hund") ? QStringLiteral("de") : QStringLiteral("en");
        explain(c.secondUnit, target);
        // Awaited last, so the delayed answer has come in and been dropped before the calls are
        // compared.
        ASSERT_TRUE(awaitTask(std::move(first)));
        EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")), c.sent);
    }
}

TEST_F(OverlayExplanationControllerTest, FailedLoadingUpdateEndsTheCallWithoutAskingTheBackend) {
    host->failWith(QStringLiteral("updateExplanation"), QStringLiteral("overlayGone"),
                   QStringLiteral("no overlay"));
    // The refused loading update ends the call quietly: the task completes, and no failed update
    // is tried on an overlay that is gone.
    explain(QStringLiteral("serendipity"));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")), QStringList({kLoading}));
    EXPECT_EQ(backendCalls(), 0u);
}

TEST_F(OverlayExplanationControllerTest, FailedReadyUpdateIsReportedAndNothingCached) {
    int updates = 0;
    host->answers[QStringLiteral("updateExplanation")] = [&](const engine::MethodCall&,
                                                             const engine::MethodReply& reply) {
        // The updates come as loading, ready, failed, so the second is the ready one. As caching
        // waits for the host to accept it, the explanation is not stored.
        if (++updates == 2)
            reply.error(QStringLiteral("overlayGone"), QStringLiteral("no overlay"));
        else
            reply.success();
    };
    explain(QStringLiteral("serendipity"));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")),
              QStringList({kLoading, kSerendipityReady, kFailed}));
    EXPECT_FALSE(cached(QStringLiteral("serendipity")));
}

TEST_F(OverlayExplanationControllerTest, DisposedControllerSendsAndCachesNothingMore) {
    backend.failRoute("GET", "/explain", RouteFailure::slow(300ms));
    auto pending = controller->explainFor(QStringLiteral("en"), QStringLiteral("en"),
                                          QStringLiteral("serendipity"));
    ASSERT_TRUE(tarvelo::testing::waitUntil(
        [&] { return backend.requestsTo("GET", "/explain").size() == 1; }));
    controller->dispose();
    ASSERT_TRUE(awaitTask(std::move(pending)));
    // A call made after dispose() does not even show loading; the one loading line below was sent
    // before it.
    explain(QStringLiteral("blorpt"));
    EXPECT_EQ(callsTo(QStringLiteral("updateExplanation")), QStringList({kLoading}));
    EXPECT_FALSE(cached(QStringLiteral("serendipity")));
}
