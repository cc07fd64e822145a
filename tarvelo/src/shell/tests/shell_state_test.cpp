/*
 * Runs the capture shell's state object through start-up, captures, sign-in and disposal, with a
 * recording host on one side and a fake HTTP backend on the other. A test first scripts the host's
 * answers and the stored token, then starts the state and waits for a phase, since start-up is a
 * chain of asynchronous calls. After that it sends snapshots or module calls and reads what
 * arrived at the host and the backend. The fixture holds what the state's callbacks write to, so a
 * state has to be gone before the fixture's members are.
 */
#include "platform/network_reachability/fake_network_reachability.h"
#include "platform/url_opener/fake_url_opener.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tarvelo/src/capture_flow/capture_debug.h"
#include "tarvelo/src/capture_flow/tests/capture_repository_fixture.h"
#include "tarvelo/src/shell/capture_dev_shell_state.h"
#include "tarvelo_api/src/errors.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tests/fake_backend/fake_backend.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace tarvelo;
using capture_native::testing::FakeHost;
using fake_backend::Json;
using tarvelo::capture_core::testing::pointMap;
using tarvelo::capture_core::testing::wordLine;
using tarvelo::testing::awaitTask;
using tarvelo::testing::journalEntry;
using tarvelo::testing::waitUntil;

namespace {

// One account, reached with the token "t1", and one explained word, "quick". The account explains
// in "fr" so that a test can tell the account's language from the local one.
constexpr const char* kSeed = R"({
  "explanations": {"quick": {"summary": "", "origin": null,
    "readings": [{"ipaUs": "", "ipaUk": "", "senses": [{"pos": "adjective", "gloss": "fast"}]}]}},
  "accounts": [{"id": "u1", "email": "a@example.test", "token": "t1",
                "account": {"learning_language": "en", "explanation_language": "fr"}}]})";

QVariantMap snapshotOn(const QString& text, double pointerX) {
    return {{QStringLiteral("lines"), QVariantList{wordLine(text, 0.1, 0.8, 0.01)}},
            {QStringLiteral("cursor"), pointMap(pointerX, 0.81)}};
}

// The shell's services over the plug-in client to a recording host end, the backend client
// to the fake backend, a fresh module folder and in-memory preferences. Every repository
// the start-up opens is watched, so a test sees which are still open.
class ShellStateTest : public tarvelo::testing::CaptureRepositoryTest {
protected:
    // The address is in the environment before a test can make a state, so the client is pointed
    // at the fake backend from its first request.
    ShellStateTest() {
        qputenv("TARVELO_API_BASE_URL", QByteArray::fromStdString(backend.baseUrl()));
        backend.seed(Json::parse(kSeed));
    }
    // The state's callbacks append to opened and displays. Both are declared after state and so
    // would be destroyed before it; resetting it here ends it while they, and the backend, still
    // exist.
    ~ShellStateTest() override {
        state.reset();
        qunsetenv("TARVELO_API_BASE_URL");
    }

    // A coroutine of its own, not a lambda's: the lambda may be gone when the open ends.
    static QCoro::Task<std::unique_ptr<CaptureRepository>>
    openWatched(QList<QPointer<CaptureRepository>>& opened) {
        std::unique_ptr<CaptureRepository> repository = co_await CaptureRepository::open();
        // The QPointer does not own the repository and turns null when it is destroyed, which is
        // how openRepositories() tells an open one from a closed one.
        opened << QPointer<CaptureRepository>(repository.get());
        co_return repository;
    }

    // Builds a state without starting it, so a test can connect to its signals first. The session
    // store and the user defaults are made afresh for each state, while the appearance and
    // language controllers are the fixture's and carry over from one state to the next.
    void makeState() {
        state = std::make_unique<CaptureDevShellState>(CaptureDevShellState::Dependencies{
            .appearance = appearance,
            .languagePrefs = languagePrefs,
            .urlOpener = urlOpener,
            .setCaptureShortcutDisplay = [this](const QString& display) { displays << display; },
            .systemIsDark = [] { return false; },
            .openRepository = [this] { return openWatched(opened); },
            .openSessionStore =
                [this]() -> QCoro::Task<std::unique_ptr<app_core::auth::SessionStore>> {
                auto store = std::make_unique<app_core::auth::MemorySessionStore>();
                // Read when the store is opened, not when the state is made: a test sets
                // storedToken before start(). Without a token the store stays empty and the shell
                // comes up signed out.
                if (storedToken)
                    store->setStored(*storedToken);
                co_return store;
            },
            .makeReachability =
                [this] {
                    auto made = std::make_unique<platform::FakeNetworkReachability>();
                    // Keeps a plain pointer to an object whose ownership goes to the shell, so
                    // network is for use only while that state lives.
                    network = made.get();
                    return made;
                },
            .makeUserDefaults = [] { return std::make_unique<platform::MemoryUserDefaults>(); },
        });
    }
    // Returns false if the phase is not reached in time, so callers assert on it. Assigning a new
    // state destroys the old one only after the new one is built; tests that start more than once
    // reset state first, to keep the two from overlapping.
    bool startAndWaitForPhase(CaptureDevShellState::Phase phase) {
        makeState();
        state->start();
        return waitUntil([&] { return state->phase() == phase; });
    }
    // Entries stay in opened after their repository has closed, so opened.size() tells how many
    // were ever opened and this tells how many still are.
    int openRepositories() const {
        int open = 0;
        for (const QPointer<CaptureRepository>& repository : opened)
            open += repository ? 1 : 0;
        return open;
    }
    // Holds the host's answers to `method` until released.
    void holdAnswersTo(const QString& method) {
        // Replaces whatever answer was set for the method. The reply is copied into held, so the
        // call stays pending until the test answers it from there.
        host->answers[method] = [this](const engine::MethodCall&,
                                       const engine::MethodReply& reply) { held.push_back(reply); };
    }

    fake_backend::FakeBackend backend;
    app_core::AppearanceController appearance;
    app_core::LanguagePrefsController languagePrefs;
    platform::FakeUrlOpener urlOpener;
    std::optional<QString> storedToken;
    // The network the shell's sign-in controller listens to, once start-up made it.
    platform::FakeNetworkReachability* network = nullptr;
    std::unique_ptr<CaptureDevShellState> state;
    QList<QPointer<CaptureRepository>> opened;
    QStringList displays;
    std::vector<engine::MethodReply> held;
};

} // namespace

// Walks the answers that decide the first onboarding step. The permission step comes up only when
// the host answers true; a failed question is treated like a false one and does not stop start-up.
TEST_F(ShellStateTest, StartUpAsksForThePermissionOnlyOnAFirstRun) {
    struct Case {
        const char* name;
        QVariant complete;
        std::optional<QVariant> permitted; // none: the question fails
        OnboardingStep step;
        bool asksPermission;
    };
    const Case cases[] = {
        {"onboarding complete", true, false, OnboardingStep::howItWorks, false},
        {"first run, capture allowed", false, true, OnboardingStep::permission, true},
        {"first run, capture not allowed", false, false, OnboardingStep::howItWorks, true},
        {"first run, the question fails", false, std::nullopt, OnboardingStep::howItWorks, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host outlives the rounds, so its log is emptied for the call count below to cover
        // this case alone.
        host->calls.clear();
        host->answerWith(QStringLiteral("onboardingComplete"), c.complete);
        if (c.permitted)
            host->answerWith(QStringLiteral("hasScreenRecordingPermission"), *c.permitted);
        else
            host->failWith(QStringLiteral("hasScreenRecordingPermission"), QStringLiteral("error"),
                           QStringLiteral("no answer"));
        ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::ready));
        EXPECT_EQ(state->onboardingDone(), c.complete.toBool());
        EXPECT_EQ(state->initialStep(), c.step);
        // In the completed case an answer is prepared too, yet the count has to be 0: the question
        // itself must not be put to the host.
        EXPECT_EQ(callsOf(QStringLiteral("hasScreenRecordingPermission")),
                  c.asksPermission ? 1 : 0);
        EXPECT_TRUE(state->repository() && state->auth());
        // The host hears the appearance and the capture stream is open.
        EXPECT_TRUE(waitUntil([&] { return host->sink.has_value(); }));
        // "system" is what an appearance controller nobody has changed reports.
        EXPECT_TRUE(host->calls.contains(QStringLiteral("setAppearanceMode {mode:\"system\"}")));
        state.reset();
        // Destroying the state must also end the capture stream. The host learns of that through
        // events, hence the wait.
        EXPECT_TRUE(waitUntil([&] { return !host->sink.has_value(); }));
        EXPECT_EQ(openRepositories(), 0);
    }
}

TEST_F(ShellStateTest, TheStoredAppearanceReachesTheHostBeforeTheFirstScreenIsBuilt) {
    // Stored before the state is made, so start-up finds dark as an existing preference and not as
    // a change made while it runs.
    awaitTask(appearance.setMode(app_core::AppearanceMode::Dark));
    host->answerWith(QStringLiteral("onboardingComplete"), true);
    makeState();
    // Taken inside the changed signal, at the moment the ready phase is announced. A look at the
    // log after the wait could not tell whether the call came before or after that.
    bool sentBeforeReady = false;
    QObject::connect(state.get(), &CaptureDevShellState::changed, [&] {
        if (state->phase() == CaptureDevShellState::Phase::ready)
            sentBeforeReady =
                host->calls.contains(QStringLiteral("setAppearanceMode {mode:\"dark\"}"));
    });
    state->start();
    ASSERT_TRUE(waitUntil([&] { return state->phase() == CaptureDevShellState::Phase::ready; }));
    EXPECT_TRUE(sentBeforeReady) << host->calls.join(QLatin1Char('\n')).toStdString();
}

// Stops start-up at one host call at a time, disposes of the state there and only then lets the
// answer arrive. The late answer must not open the stream, ask for the shortcuts or move the phase
// on.
TEST_F(ShellStateTest, DisposedAtAnyWaitClosesItsRepositoryAndSubscribesNothing) {
    // With true here the permission question would not be asked, and the round that holds it would
    // wait in vain.
    host->answerWith(QStringLiteral("onboardingComplete"), false);
    for (const char* method :
         {"journalEntries", "onboardingComplete", "hasScreenRecordingPermission", "installId"}) {
        SCOPED_TRACE(method);
        const QString name = QString::fromLatin1(method);
        const auto answer = host->answers.find(name);
        // A copy of the present answer, or nothing if the method has none. It is put back or
        // erased at the end of the round, so the next round can get past this call.
        const auto kept = answer == host->answers.end() ? std::optional<FakeHost::Answer>()
                                                        : std::optional(answer->second);
        holdAnswersTo(name);
        host->calls.clear();
        host->streamLog.clear();
        held.clear();
        makeState();
        state->start();
        // A held reply proves that start-up has reached this very wait.
        ASSERT_TRUE(waitUntil([&] { return !held.empty(); }));
        // Disposal comes before the replies, so whatever resumes on them meets a state that is
        // already disposed.
        state->dispose();
        // The journal is answered with an empty list, as it is read as rows; the other methods get
        // a plain false.
        for (const engine::MethodReply& reply : held)
            reply.success(name == QLatin1String("journalEntries") ? QVariant(QVariantList{})
                                                                  : QVariant(false));
        // Lets anything still waiting on the replies run to its end, so that the checks for things
        // that did not happen mean something.
        tarvelo::testing::drainEvents();
        EXPECT_EQ(openRepositories(), 0);
        EXPECT_TRUE(host->streamLog.isEmpty());
        EXPECT_EQ(callsOf(QStringLiteral("getShortcuts")), 0);
        // Disposal counts neither as ready nor as a store error: the phase stays where it was.
        EXPECT_EQ(state->phase(), CaptureDevShellState::Phase::starting);
        state.reset();
        if (kept)
            host->answers[name] = *kept;
        else
            host->answers.erase(name);
    }
}

// The flag is read after the repository has been opened, so a failure there must close that
// repository before retry() opens another.
TEST_F(ShellStateTest, RetryAfterAFailedOnboardingFlagLeavesOneRepository) {
    host->failWith(QStringLiteral("onboardingComplete"), QStringLiteral("error"),
                   QStringLiteral("the flag could not be read"));
    ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::storeError));
    EXPECT_TRUE(state->storeError()->contains(QStringLiteral("the flag could not be read")))
        << state->storeError()->toStdString();
    // Closed by the time the error shows, not left for retry() to replace.
    EXPECT_EQ(openRepositories(), 0);

    host->answerWith(QStringLiteral("onboardingComplete"), true);
    state->retry();
    // Checked without running events: retry() goes back to starting before it returns, so the
    // error page can give way at once.
    EXPECT_EQ(state->phase(), CaptureDevShellState::Phase::starting);
    ASSERT_TRUE(waitUntil([&] { return state->phase() == CaptureDevShellState::Phase::ready; }));
    // Two opened over the whole test, one for each attempt, and only the second still alive.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(openRepositories(), 1);
}

// Follows one word from the snapshot to the overlay and on to the account, with the session
// restored from a stored token.
TEST_F(ShellStateTest, ACaptureAfterTheSessionIsRestoredIsHandledAsSignedIn) {
    storedToken = QStringLiteral("t1");
    host->answerWith(QStringLiteral("onboardingComplete"), true);
    ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::ready));
    // The ready phase does not wait for the restore, so signing in is awaited on its own. A
    // snapshot sent earlier could be handled with the signed-out languages.
    ASSERT_TRUE(waitUntil([&] { return state->auth()->signedIn(); }));
    // Until the shell has subscribed, the host has no sink to send a snapshot into.
    ASSERT_TRUE(waitUntil([&] { return host->sink.has_value(); }));

    host->sendSnapshot(snapshotOn(QStringLiteral("The quick brown fox."), 0.155));
    ASSERT_TRUE(waitUntil([&] { return callsOf(QStringLiteral("showOverlay")) == 1; }));
    const QString overlay = host->calls.filter(QStringLiteral("showOverlay ")).first();
    // The account's explanation language, not the local "en".
    EXPECT_TRUE(overlay.contains(QStringLiteral("explanationLanguage:\"fr\"")))
        << overlay.toStdString();
    EXPECT_TRUE(overlay.contains(QStringLiteral("unit:\"quick\""))) << overlay.toStdString();

    // Saving it claims the new word for the account at once; open lists hear of it once the
    // claim has answered.
    bool claimedWhenHeard = false;
    int heard = 0;
    QObject::connect(state.get(), &CaptureDevShellState::wordSaved, [&] {
        // Counted as well as noted, so the wait below ends on the first signal and the flag is
        // known to have been set by it.
        ++heard;
        claimedWhenHeard = !backend.requestsTo("POST", "/words/claim").empty();
    });
    // The row is in the journal before the host announces it, with the same row id and sequence
    // number as in the call that follows.
    journal.append(journalEntry(1, QStringLiteral("ROW-1"), QStringLiteral("quick"),
                                QStringLiteral("The quick brown fox.")));
    awaitTask(host->callModule(QStringLiteral("onCaptureSaved"),
                               QVariantMap{{QStringLiteral("clientRowId"), QStringLiteral("ROW-1")},
                                           {QStringLiteral("seq"), 1}}));
    EXPECT_TRUE(waitUntil([&] { return !backend.requestsTo("POST", "/words/claim").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return heard == 1; }));
    EXPECT_TRUE(claimedWhenHeard);
}

// The token must survive a 503, which says nothing about whether it is valid, and be tried again
// as soon as the network is back.
TEST_F(ShellStateTest, ASessionKeptThroughAnOutageIsRestoredWhenTheNetworkReturns) {
    storedToken = QStringLiteral("t1");
    // Set before start-up, so the first restore already meets the outage.
    backend.failRoute("GET", "/auth/me", fake_backend::RouteFailure::answer(503));
    host->answerWith(QStringLiteral("onboardingComplete"), true);
    ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::ready));
    // The restore at start-up ends unanswered, signed out, when it notifies.
    bool restoreEnded = false;
    QObject::connect(state->auth(), &app_core::auth::AuthController::changed,
                     [&] { restoreEnded = true; });
    ASSERT_TRUE(waitUntil([&] { return restoreEnded; }));
    // One request so far shows that no retry has slipped in and that the sign-in below is the work
    // of the return.
    ASSERT_EQ(backend.requestsTo("GET", "/auth/me").size(), 1u);
    ASSERT_FALSE(state->auth()->signedIn());

    // The backend recovers first; otherwise the attempt set off by comeBack() would meet the 503
    // again.
    backend.clearFailures();
    ASSERT_NE(network, nullptr);
    network->comeBack();
    // Before the first pause of the retries (5 s) ends.
    EXPECT_TRUE(waitUntil([&] { return state->auth()->signedIn(); }, std::chrono::seconds(4)));
}

// The same call is made signed out, signed in and with a rejected token. It keeps the choice
// locally in the first case and also sends it to the account in the second.
TEST_F(ShellStateTest, OnboardingLanguagesAreKeptLocallyAndSignedInSentToTheAccount) {
    host->answerWith(QStringLiteral("onboardingComplete"), false);
    host->answerWith(QStringLiteral("hasScreenRecordingPermission"), false);
    ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::ready));
    const app_core::LanguagePrefs german{.learningLanguage = QStringLiteral("de"),
                                         .explanationLanguage = QStringLiteral("fr"),
                                         .explanationFollowsLearning = false};
    // Signed out: only the local preferences.
    awaitTask(state->applyOnboardingLanguages(german));
    EXPECT_EQ(languagePrefs.prefs(), german);
    EXPECT_TRUE(backend.requestsTo("PATCH", "/account").empty());
    // The token is read when a state starts up, so signing in with it takes a new state.
    state.reset();

    storedToken = QStringLiteral("t1");
    ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::ready));
    ASSERT_TRUE(waitUntil([&] { return state->auth()->signedIn(); }));
    awaitTask(state->applyOnboardingLanguages(german));
    ASSERT_EQ(backend.requestsTo("PATCH", "/account").size(), 1u);
    // The account held by the controller must show the new language without a restart; the seeded
    // one was "en".
    EXPECT_EQ(state->auth()->account()->learningLanguage, QStringLiteral("de"));

    // A 401 signs the user out, then the failure reaches the caller.
    backend.failRoute("PATCH", "/account", fake_backend::RouteFailure::answer(401));
    bool failed = false;
    // The exception comes out of a co_await, so it is caught in a coroutine. The lambda has a name
    // because its captures have to outlive the coroutine, which awaitTask() sees to its end before
    // apply goes out of scope.
    auto apply = [&]() -> QCoro::Task<void> {
        try {
            co_await state->applyOnboardingLanguages(german);
        } catch (const api::ApiException& e) {
            failed = e.status() == 401;
        }
    };
    awaitTask(apply());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(state->auth()->signedIn());
}

// The debug dump depends on a marker file in the module folder. Without it no dump file may
// appear; with it each capture has its line written before the host is asked to show the overlay.
TEST_F(ShellStateTest, TheMarkerMakesEveryCaptureALineBeforeItsOverlay) {
    for (const bool marker : {false, true}) {
        SCOPED_TRACE(marker ? "with the marker" : "without the marker");
        const QString dump = moduleFile(QLatin1String(CaptureDebug::kDumpFileName));
        // Both files are cleared, so a round does not see what an earlier one left.
        QFile::remove(dump);
        const QString markerFile = moduleFile(QLatin1String(CaptureDebug::kMarkerFileName));
        QFile::remove(markerFile);
        host->calls.clear();
        host->answerWith(QStringLiteral("onboardingComplete"), true);
        // The repository makes the module folder; the marker is put there before the check.
        QList<int> linesAtOverlay;
        // Counts the dump's lines at the moment the overlay is requested, before answering. A file
        // that cannot be opened counts as 0.
        host->answers[QStringLiteral("showOverlay")] = [&](const engine::MethodCall&,
                                                           const engine::MethodReply& reply) {
            QFile file(dump);
            linesAtOverlay << (file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n'))
                                                              : 0);
            reply.success();
        };
        // Start-up waits for this answer, which gives a point where the folder exists and the
        // marker has not been looked for yet. An empty file is enough.
        host->answers[QStringLiteral("installId")] = [&](const engine::MethodCall&,
                                                         const engine::MethodReply& reply) {
            if (marker) {
                QFile file(markerFile);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            }
            reply.success(QStringLiteral("INSTALL-1"));
        };
        ASSERT_TRUE(startAndWaitForPhase(CaptureDevShellState::Phase::ready));
        ASSERT_TRUE(waitUntil([&] { return host->sink.has_value(); }));
        host->sendSnapshot(snapshotOn(QStringLiteral("The quick brown fox."), 0.155));
        // The second snapshot waits for the first overlay, so the two counts belong to one capture
        // each.
        ASSERT_TRUE(waitUntil([&] { return linesAtOverlay.size() == 1; }));
        host->sendSnapshot(snapshotOn(QStringLiteral("The quick brown fox."), 0.215));
        ASSERT_TRUE(waitUntil([&] { return linesAtOverlay.size() == 2; }));

        if (!marker) {
            EXPECT_FALSE(QFileInfo::exists(dump));
        } else {
            // The first overlay finds one line and the second two. A line written after its
            // overlay would give 0 and 1.
            EXPECT_EQ(linesAtOverlay, (QList<int>{1, 2}));
            QFile file(dump);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Trimming drops the final newline, which would otherwise yield an empty third entry.
            const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
            ASSERT_EQ(lines.size(), 2);
            const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
            for (const char* key : {"word", "sentence", "context", "source", "snapshot"})
                EXPECT_TRUE(first.contains(QLatin1String(key))) << key;
            EXPECT_EQ(first.value(QLatin1String("word")).toString(), QStringLiteral("quick"));
            EXPECT_EQ(
                QJsonDocument::fromJson(lines[1]).object().value(QLatin1String("word")).toString(),
                QStringLiteral("brown"));
        }
        // The two answers above refer to locals of this round, so the state that calls them has to
        // go before those locals do.
        state.reset();
    }
}
