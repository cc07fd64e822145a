/*
 * Drives CaptureHandlers the way a host would, with real explanation, preview and sign-in
 * controllers and a real store file, while the backend and the host end are fakes that record what
 * they get. Tests feed in a capture, a journal line with its saved event, a failure or an overlay
 * request, then read the result from the host's calls, the backend's requests or the repository's
 * words. Order matters: a word saved before sign-in stays local through it, and a preview must
 * finish before the save that carries its handle.
 */
#include "tarvelo/src/capture_flow/capture_handlers.h"
#include "tarvelo/src/capture_flow/claim_rows.h"
#include "tarvelo/src/capture_flow/overlay_context_preview_controller.h"
#include "tarvelo/src/capture_flow/overlay_explanation_controller.h"
#include "tarvelo/src/capture_flow/tests/overlay_controllers_fixture.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tarvelo_local_store/src/local_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace tarvelo;
using app_core::AppearanceMode;
using app_core::auth::AuthController;
using capture_core::CaptureResult;
using fake_backend::Json;
using tarvelo::testing::awaitTask;
using tarvelo::testing::journalEntry;
using tarvelo::testing::waitUntil;

namespace {

// The account explains in French and no signed-out case does, so the language in an overlay line
// tells whether the account supplied it. signIn() relies on the token t1.
constexpr const char* kSeed = R"({
  "explanations": {"cat": {"summary": "", "origin": null,
    "readings": [{"ipaUs": "", "ipaUk": "", "senses": [{"pos": "noun", "gloss": "a pet"}]}]}},
  "accounts": [{"id": "u1", "email": "a@example.test", "token": "t1",
                "account": {"learning_language": "en", "explanation_language": "fr"}}]})";

CaptureResult capture(std::optional<QString> word, const QString& sentence) {
    CaptureResult result;
    result.word = std::move(word);
    result.sentence = sentence;
    result.context = sentence;
    return result;
}

// The handlers over real controllers: the sign-in controller talks to the fake backend, the
// preferences live in memory, the desktop's darkness is a flag.
class CaptureHandlersTest : public tarvelo::testing::OverlayControllersTest {
protected:
    // The base constructor has already opened the repository, so it can be dereferenced here. The
    // lambdas read repository and systemDark when called, so a test can change the flag between
    // captures without rebuilding the handlers.
    CaptureHandlersTest()
        : explanation(*api, repository->native(),
                      OverlayExplanationController::cacheReaderOver(*repository),
                      OverlayExplanationController::cacheWriterOver(*repository))
        , preview(*api, repository->native())
        , auth(AuthController::Dependencies{
              .api = *api,
              .sessionStore = sessions,
              .installId = []() -> QCoro::Task<QString> { co_return QStringLiteral("INSTALL-1"); },
              .markClaimed =
                  [this](const QStringList& ids, const QString& account) {
                      repository->markClaimed(ids, account);
                  },
              .owedClaimRows =
                  [this](const QString& account) { return owedClaimRows(*repository, account); },
          })
        , handlers(CaptureHandlers::Dependencies{
              .repository = *repository,
              .explanation = explanation,
              .languagePrefs = languagePrefs,
              .appearance = appearance,
              .systemIsDark = [this] { return systemDark; },
              .contextPreview = &preview,
              .auth = &auth,
          }) {
        backend.seed(Json::parse(kSeed));
    }

    // restore() works from the stored token, so the token has to be in place first.
    void signIn() {
        sessions.setStored(QStringLiteral("t1"));
        ASSERT_TRUE(awaitTask(auth.restore()));
        ASSERT_TRUE(auth.signedIn());
    }
    // Saves a capture as the host would: a journal line, then the saved event.
    void save(qint64 seq, const QString& rowId, const QString& unit, const QString& sentence) {
        // The handler learns of the word by draining the journal, so the line must be there before
        // the event, or the drain would have nothing to apply.
        journal.append(journalEntry(seq, rowId, unit, sentence));
        ASSERT_TRUE(awaitTask(handlers.onCaptureSaved(capture_native::SavedRef(rowId))));
    }
    // Keeps both kinds in the order the host got them, so one comparison covers content and
    // sequence. The space in each prefix makes it match a whole method name.
    QStringList overlayCalls() const {
        QStringList lines;
        for (const QString& call : host->calls)
            if (call.startsWith(QStringLiteral("showOverlay ")) ||
                call.startsWith(QStringLiteral("updateExplanation ")))
                lines << call;
        return lines;
    }
    // Runs the event loop a while, so that a request nobody should send has time to go out.
    static void settle() {
        QDeadlineTimer deadline(300);
        // processEvents() returns as soon as nothing is pending, so the loop keeps turning until
        // the full 300 ms have gone by.
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // A refused claim is in the list too, since the request is recorded whatever the answer; a
    // failed claim and its repeat count as two.
    std::vector<fake_backend::RecordedRequest> claims() const {
        return backend.requestsTo("POST", "/words/claim");
    }
    // The units one claim carries, sorted.
    static QStringList claimedUnits(const fake_backend::RecordedRequest& claim) {
        QStringList units;
        // The parsed body is kept in a variable because the loop walks a part of it; a temporary
        // could be gone before the first pass.
        const Json body = claim.json();
        for (const Json& row : body["rows"])
            units << QString::fromStdString(row["surface_unit"].get<std::string>());
        units.sort();
        return units;
    }

    bool systemDark = false;
    // Members are built in this order and destroyed in reverse: sessions must precede auth, and
    // handlers, which is handed the controllers, comes last.
    tarvelo::app_core::auth::MemorySessionStore sessions;
    app_core::LanguagePrefsController languagePrefs;
    app_core::AppearanceController appearance;
    OverlayExplanationController explanation;
    OverlayContextPreviewController preview;
    AuthController auth;
    CaptureHandlers handlers;
};

// Builds the line the host records, its keys in alphabetical order. presentation is cut at the
// first bar: the part before it goes ahead of context, the rest between the confidence and the
// unit. With alreadySaved:false before the bar and source:"ocr", after it, the keys run
// alreadySaved, context, confidence, source, unit. The second part must therefore end in a comma
// and the first must not.
QString overlayLine(const QString& presentation, const QString& unit, const QString& context) {
    return QStringLiteral("showOverlay {%1,context:\"%2\",detectedSpanLanguageConfidence:0.00,"
                          "%3unit:\"%4\"}")
        .arg(presentation.section(u'|', 0, 0), context, presentation.section(u'|', 1), unit);
}

} // namespace

// The cases share one cache, so their order counts: the first look-up of cat goes to the backend
// and shows loading, the second finds it stored and goes straight to ready.
TEST_F(CaptureHandlersTest, CaptureShowsTheOverlayThenItsExplanation) {
    struct Case {
        const char* name;
        AppearanceMode mode;
        bool systemDark;
        QString learning;
        std::optional<QString> word;
        QStringList expected;
    };
    const QString sentence = QStringLiteral("The cat sat.");
    const QString ready = QStringLiteral(
        "updateExplanation {meaning:\"a pet\",phase:\"ready\",pos:\"noun\",readings:[{ipaUk:"
        "\"\",ipaUs:\"\",senses:[{gloss:\"a pet\",pos:\"noun\"}]}]}");
    // The last two cases expect the overlay line alone: one has no word to explain, and the
    // explanation controller sends no update for a German target. Signed out, setting just the
    // learning language to German changes the explanation language with it.
    const Case cases[] = {
        {"system appearance, dark desktop",
         AppearanceMode::System,
         true,
         QStringLiteral("en"),
         QStringLiteral("cat"),
         {overlayLine(QStringLiteral("alreadySaved:false,brightness:\"dark\"|explanationLanguage:"
                                     "\"en\",learningLanguage:\"en\",source:\"ocr\","
                                     "targetLanguage:\"en\","),
                      QStringLiteral("cat"), sentence),
          QStringLiteral("updateExplanation {phase:\"loading\"}"), ready}},
        {"light whatever the desktop, cached now",
         AppearanceMode::Light,
         true,
         QStringLiteral("en"),
         QStringLiteral("cat"),
         {overlayLine(QStringLiteral("alreadySaved:false,brightness:\"light\"|explanationLanguage:"
                                     "\"en\",learningLanguage:\"en\",source:\"ocr\","
                                     "targetLanguage:\"en\","),
                      QStringLiteral("cat"), sentence),
          ready}},
        {"empty unit",
         AppearanceMode::Dark,
         false,
         QStringLiteral("en"),
         std::nullopt,
         {overlayLine(QStringLiteral("alreadySaved:false,brightness:\"dark\"|explanationLanguage:"
                                     "\"en\",learningLanguage:\"en\",source:\"ocr\","
                                     "targetLanguage:\"en\","),
                      QString(), sentence)}},
        {"German learner",
         AppearanceMode::System,
         false,
         QStringLiteral("de"),
         QStringLiteral("Katze"),
         {overlayLine(QStringLiteral("alreadySaved:false,brightness:\"light\"|explanationLanguage:"
                                     "\"de\",learningLanguage:\"de\",source:\"ocr\","
                                     "targetLanguage:\"de\","),
                      QStringLiteral("Katze"), sentence)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->calls.clear();
        awaitTask(appearance.setMode(c.mode));
        systemDark = c.systemDark;
        languagePrefs.setLearningLanguage(c.learning);
        handlers.onCapture(capture(c.word, sentence));
        // Waiting for the expected count shows that nothing is missing; settling and then
        // comparing the whole list shows that nothing extra follows.
        ASSERT_TRUE(waitUntil([&] { return overlayCalls().size() >= c.expected.size(); }));
        settle();
        EXPECT_EQ(overlayCalls(), c.expected);
    }
}

TEST_F(CaptureHandlersTest, SignedInCaptureUsesTheAccountsLanguagesAndItsSavedWords) {
    // Saved while signed out, so the word is still anonymous after signIn() and there is a row to
    // hand to the account below.
    save(1, QStringLiteral("J1"), QStringLiteral("cat"), QStringLiteral("A cat."));
    signIn();
    // Claimed by the account, so only the account's lookup finds it.
    repository->markClaimed({repository->anonymousWords().first().clientRowId},
                            QStringLiteral("u1"));
    handlers.onCapture(capture(QStringLiteral("cat"), QStringLiteral("The cat sat.")));
    ASSERT_TRUE(waitUntil([&] { return !overlayCalls().isEmpty(); }));
    EXPECT_EQ(overlayCalls().first(),
              overlayLine(QStringLiteral("alreadySaved:true,brightness:\"light\"|"
                                         "explanationLanguage:\"fr\",learningLanguage:\"en\","
                                         "source:\"ocr\",targetLanguage:\"en\","),
                          QStringLiteral("cat"), QStringLiteral("The cat sat.")));
}

TEST_F(CaptureHandlersTest, OverlayRequestsReachTheControllers) {
    handlers.onExplainRequest(
        {QStringLiteral(" cat "), QStringLiteral("en"), QStringLiteral("en")});
    handlers.onContextPreviewRequest({QStringLiteral("cat"), QStringLiteral("The cat sat."),
                                      QStringLiteral("en"), QStringLiteral("en")});
    // One explain request makes two updates, loading and then ready, because nothing is cached
    // yet; the preview sends a single update without a loading step.
    ASSERT_TRUE(waitUntil([&] {
        return callsTo(QStringLiteral("updateExplanation")).size() == 2 &&
               callsTo(QStringLiteral("updateContextPreview")).size() == 1;
    }));
    // Kept once the host has answered the update.
    EXPECT_TRUE(waitUntil([&] {
        return preview.adoptableHandleFor(QStringLiteral("The cat sat."), QStringLiteral("cat"))
            .has_value();
    }));
}

TEST_F(CaptureHandlersTest, SignedOutSaveDrainsAndClaimsNothing) {
    save(1, QStringLiteral("J1"), QStringLiteral("cat"), QStringLiteral("The cat sat."));
    ASSERT_EQ(repository->anonymousWords().size(), 1);
    EXPECT_EQ(repository->anonymousWords().first().surfaceUnit, QStringLiteral("cat"));
    settle();
    EXPECT_TRUE(claims().empty());
}

TEST_F(CaptureHandlersTest, SignedInSaveClaimsTheNewWordWithTheOverlaysPreview) {
    signIn();
    const QString sentence = QStringLiteral("The cat sat.");
    // Awaited to the end so that the handle is remembered before the save. It is looked up by
    // sentence and unit, so the save below must use this exact sentence.
    ASSERT_TRUE(awaitTask(preview.previewFor(sentence, QStringLiteral("en"), QStringLiteral("en"),
                                             QStringLiteral("cat"))));
    const auto handle = preview.adoptableHandleFor(sentence, QStringLiteral("cat"));
    ASSERT_TRUE(handle);

    save(1, QStringLiteral("J1"), QStringLiteral("cat"), sentence);
    ASSERT_TRUE(waitUntil([&] { return claims().size() == 1; }));
    const Json body = claims()[0].json();
    ASSERT_EQ(body["rows"].size(), 1u);
    EXPECT_EQ(body["rows"][0]["surface_unit"], "cat");
    EXPECT_EQ(body["rows"][0]["context"]["text"], sentence.toStdString());
    EXPECT_EQ(body["rows"][0]["context"]["preview_handle"], handle->toStdString());
    ASSERT_TRUE(waitUntil([&] { return repository->anonymousWords().isEmpty(); }));
}

// Signing in does not claim the word already here, so the second save is what sends it. Both saves
// are of cat, which makes one row, and its context is the newly saved sentence, not the first.
TEST_F(CaptureHandlersTest, SaveThatAddsASentenceToALocalWordClaimsIt) {
    save(1, QStringLiteral("J1"), QStringLiteral("cat"), QStringLiteral("The cat sat."));
    signIn();
    save(2, QStringLiteral("J2"), QStringLiteral("cat"), QStringLiteral("A cat again."));
    ASSERT_EQ(claims().size(), 1u);
    const Json body = claims()[0].json();
    ASSERT_EQ(body["rows"].size(), 1u);
    EXPECT_EQ(body["rows"][0]["context"]["text"], "A cat again.");
    EXPECT_TRUE(repository->anonymousWords().isEmpty());
}

TEST_F(CaptureHandlersTest, AFailedClaimGoesWithTheNextSavesClaim) {
    signIn();
    backend.failRoute("POST", "/words/claim", fake_backend::RouteFailure::answer(503).times(1));
    save(1, QStringLiteral("J1"), QStringLiteral("cat"), QStringLiteral("The cat sat."));
    ASSERT_EQ(claims().size(), 1u);
    ASSERT_EQ(repository->anonymousWords().size(), 1) << "the failed claim left the word here";

    save(2, QStringLiteral("J2"), QStringLiteral("dog"), QStringLiteral("A dog ran."));
    // The count includes the refused request. The second claim carries the owed cat along with the
    // new dog in a single request.
    ASSERT_EQ(claims().size(), 2u);
    EXPECT_EQ(claimedUnits(claims()[1]), (QStringList{"cat", "dog"}));
    EXPECT_EQ(claims()[1].json()["rows"][0]["surface_unit"], "cat") << "the older word first";
    EXPECT_TRUE(repository->anonymousWords().isEmpty());
    EXPECT_TRUE(repository->owedClaims(QStringLiteral("u1")).isEmpty());
}

TEST_F(CaptureHandlersTest, AFailedClaimIsSentAgainAtTheNextStart) {
    signIn();
    backend.failRoute("POST", "/words/claim", fake_backend::RouteFailure::answer(503).times(1));
    save(1, QStringLiteral("J1"), QStringLiteral("cat"), QStringLiteral("The cat sat."));
    ASSERT_EQ(repository->anonymousWords().size(), 1);

    // The next start: the store again from its file, a new controller with the kept session.
    auto reopened = awaitTask(CaptureRepository::open());
    ASSERT_TRUE(reopened && *reopened);
    CaptureRepository& store = **reopened;
    app_core::auth::MemorySessionStore kept;
    kept.setStored(QStringLiteral("t1"));
    // The dependencies must point at the reopened store and the new session store, not the
    // fixture's, or this would show nothing about a restart. The lambdas refer to locals declared
    // earlier, which outlive the controller.
    AuthController restarted(AuthController::Dependencies{
        .api = *api,
        .sessionStore = kept,
        .installId = []() -> QCoro::Task<QString> { co_return QStringLiteral("INSTALL-1"); },
        .markClaimed = [&](const QStringList& ids,
                           const QString& account) { store.markClaimed(ids, account); },
        .owedClaimRows = [&](const QString& account) { return owedClaimRows(store, account); },
    });
    // No save happens after this, so the second claim comes from restore(), which gets the
    // account's unsettled words through owedClaimRows.
    ASSERT_TRUE(awaitTask(restarted.restore()));
    ASSERT_TRUE(waitUntil([&] { return claims().size() == 2; }));
    EXPECT_EQ(claimedUnits(claims()[1]), QStringList{"cat"});
    EXPECT_TRUE(waitUntil([&] { return store.anonymousWords().isEmpty(); }));
}

TEST_F(CaptureHandlersTest, ClaimRowsWithoutAPreviewForTheSentenceCarryNoHandle) {
    save(1, QStringLiteral("J1"), QStringLiteral("cat"), QStringLiteral("The cat sat."));
    save(2, QStringLiteral("J2"), QStringLiteral("dog"), QString());
    // Same unit, other sentence: a preview does exist, so the missing handle below is due to the
    // sentence not matching.
    ASSERT_TRUE(awaitTask(preview.previewFor(QStringLiteral("Another cat."), QStringLiteral("en"),
                                             QStringLiteral("en"), QStringLiteral("cat"))));
    const auto rows = collectClaimRows(*repository);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].surfaceUnit + u' ' + rows[1].surfaceUnit, QStringLiteral("cat dog"))
        << "the oldest capture is claimed first, so the account dates them in capture order";
    EXPECT_FALSE(rows[1].context.has_value());
    ASSERT_TRUE(rows[0].context.has_value());
    EXPECT_EQ(rows[0].context->text, QStringLiteral("The cat sat."));
    EXPECT_FALSE(rows[0].context->previewHandle.has_value());
    // anonymousWords() lists the newest first, the reverse of the claim rows, so last() is cat.
    // Taking dog instead would make the last check read a context that is not there. This call
    // passes the preview controller, so handles are possible here.
    const auto forCat = claimRowsForWordIds(
        *repository, {repository->anonymousWords().last().clientRowId}, &preview);
    ASSERT_EQ(forCat.size(), 1u);
    EXPECT_FALSE(forCat[0].context->previewHandle.has_value());
}

TEST_F(CaptureHandlersTest, FailedCaptureIsCountedOnceMetricsRun) {
    // Metrics have not started yet, so this failure is not buffered, while the same call after
    // startMetrics() is.
    handlers.onCaptureFailed(QStringLiteral("unreadable"));
    ASSERT_TRUE(awaitTask(repository->startMetrics(*api, QStringLiteral("1.0"))));
    handlers.onCaptureFailed(QStringLiteral("unreadable"));
    // A second handle on the store's file reads what the repository buffered there. The batch
    // limit of 1000 leaves room for a second entry to show, had the first failure been counted.
    local_store::LocalStore store =
        local_store::LocalStore::open(moduleFile(QStringLiteral("local-store.db")));
    const auto buffered = store.metricBatch(1000);
    ASSERT_EQ(buffered.size(), 1);
    EXPECT_TRUE(buffered.first().payload.contains(QStringLiteral("fail")));
}

TEST_F(CaptureHandlersTest, FailedSavedWordLookupShowsNothing) {
    // With the repository closed the saved-word lookup cannot succeed, and the capture then ends
    // without an overlay and without an explanation update.
    repository->close();
    handlers.onCapture(capture(QStringLiteral("cat"), QStringLiteral("The cat sat.")));
    settle();
    EXPECT_EQ(overlayCalls(), QStringList());
}

TEST_F(CaptureHandlersTest, FailedDrainClaimsNothingAndTheNextSaveAppliesTheEntry) {
    signIn();
    journal.append(journalEntry(1, QStringLiteral("J1"), QStringLiteral("cat")));
    // failWith() takes the place of the journal's normal answer, so that answer is copied first
    // and put back for the second save.
    const auto readJournal = host->answers[QStringLiteral("journalEntries")];
    host->failWith(QStringLiteral("journalEntries"), QStringLiteral("readFailed"),
                   QStringLiteral("journal unreadable"));
    // The event is still handled to its end although the drain fails. J1 is not applied, but its
    // line stays in the journal.
    ASSERT_TRUE(awaitTask(handlers.onCaptureSaved(capture_native::SavedRef(QStringLiteral("J1")))));
    EXPECT_TRUE(repository->anonymousWords().isEmpty());
    settle();
    EXPECT_TRUE(claims().empty());

    // The next save's drain applies both: both were saved signed in, both are claimed.
    host->answers[QStringLiteral("journalEntries")] = readJournal;
    save(2, QStringLiteral("J2"), QStringLiteral("dog"), QStringLiteral("A dog."));
    // The second event names J2 alone, yet one claim carries both words: claiming follows what the
    // drain applied, not the row named in the event.
    ASSERT_TRUE(waitUntil([&] { return claims().size() == 1; }));
    EXPECT_EQ(claimedUnits(claims()[0]), (QStringList{"cat", "dog"}));
    EXPECT_TRUE(waitUntil([&] { return repository->anonymousWords().isEmpty(); }));
}

TEST_F(CaptureHandlersTest, SaveThatAnotherDrainAppliedIsClaimedByThatDrain) {
    signIn();
    journal.append(journalEntry(1, QStringLiteral("J1"), QStringLiteral("cat")));
    journal.append(journalEntry(2, QStringLiteral("J2"), QStringLiteral("dog")));
    // Two saves in quick succession: the first drain's answer holds both entries, the
    // second drain finds nothing left to apply.
    auto first = handlers.onCaptureSaved(capture_native::SavedRef(QStringLiteral("J1")));
    auto second = handlers.onCaptureSaved(capture_native::SavedRef(QStringLiteral("J2")));
    ASSERT_TRUE(awaitTask(std::move(first)));
    ASSERT_TRUE(awaitTask(std::move(second)));

    EXPECT_TRUE(waitUntil([&] { return repository->anonymousWords().isEmpty(); }));
    // Settling before the count gives a second claim time to show. One claim must go out, and it
    // must hold dog although the drain for J2 applied nothing.
    settle();
    ASSERT_EQ(claims().size(), 1u);
    EXPECT_EQ(claimedUnits(claims()[0]), (QStringList{"cat", "dog"}));
}
