/*
 * Drives the sign-in controller through restore, e-mail and social sign-in, sign-out, account
 * deletion and the claiming of local words, then compares its state with the stored token, the
 * client's token and the requests the backend recorded. Failures are scripted per backend route
 * before the step under test starts. Where steps overlap, one task is held up by a slow route or a
 * delayed token while another step runs, and is awaited afterwards. Request records, callback log
 * and notification count are shared by the whole fixture, so a test clears them once its
 * preparation is done.
 */
#include "platform/network_reachability/fake_network_reachability.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tarvelo_api/tests/outcome.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>

using namespace std::chrono_literals;
using tarvelo::api::ApiException;
using tarvelo::api::ClaimRow;
using tarvelo::app_core::auth::AuthController;
using tarvelo::app_core::auth::AuthControllerSignedOut;
using tarvelo::app_core::auth::MemorySessionStore;
using tarvelo::app_core::auth::SocialSignInCanceled;
using tarvelo::app_core::auth::SocialSignInUnavailable;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::platform::FakeNetworkReachability;
using tarvelo::testing::awaitTask;
using tarvelo::testing::outcomeOf;

namespace {

// The token t1 stands for a session the backend accepts, so restore tests put it in the store. No
// account here has the token "stale", so the backend refuses a restore with that one.
constexpr const char* kSeed = R"({
  "accounts": [{"id": "u1", "email": "a@example.test", "token": "t1",
                "account": {"reminder_enabled": true, "reminder_time": "08:30"}}]})";

// The unit may be empty: the claim test passes such a row as the one the backend does not accept.
ClaimRow row(const QString& id, const QString& unit) {
    return ClaimRow{id, unit, QStringLiteral("en"), std::nullopt};
}

// Runs the event loop for a while, for what nobody can wait on.
void runFor(std::chrono::milliseconds span) {
    // Meant for showing that nothing more happens, such as a retry that should have ended.
    // processEvents returns once no event is pending, so the loop turns until the deadline; the 10
    // ms limit keeps a steady stream of events from holding it far beyond the span.
    QDeadlineTimer deadline(span);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Ids and words count from zero: 3 gives r0, r1, r2 with word0, word1, word2. The log entry for a
// first marked batch therefore starts with "marked r0,r1,".
std::vector<ClaimRow> numberedRows(int count) {
    std::vector<ClaimRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(row(QStringLiteral("r%1").arg(i), QStringLiteral("word%1").arg(i)));
    return rows;
}

// A fake backend with one account, the real client over HTTP, a session store in memory
// and a controller whose callbacks write what they were told into `log`.
class AuthControllerTest : public ::testing::Test {
protected:
    // The client has to exist before makeController runs, because the controller's dependencies
    // are built from *api.
    AuthControllerTest() {
        backend.seed(Json::parse(kSeed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        makeController();
    }

    // Replaces the controller but keeps the backend, client, session store and user defaults, so a
    // second call plays the part of an app restart. The retry pauses are handed over here: a test
    // that wants other pauses sets them first and then calls this again.
    void makeController() {
        controller = std::make_unique<AuthController>(AuthController::Dependencies{
            .api = *api,
            .sessionStore = store,
            .collectClaimRows = [this]() -> QCoro::Task<std::vector<ClaimRow>> {
                // Returns a copy and leaves the fixture's list alone. The markClaimed callback
                // below only writes to the log, so localRows still holds the same rows after a
                // successful sync.
                co_return std::vector<ClaimRow>(localRows);
            },
            .installId = []() -> QCoro::Task<QString> { co_return QStringLiteral("install-1"); },
            .markClaimed =
                [this](const QStringList& ids, const QString& account) {
                    log << QStringLiteral("marked %1 for %2").arg(ids.join(u','), account);
                },
            .anonymousCount = [this] { return int(localRows.size()); },
            .deleteAccountData =
                [this](const QString& account) {
                    log << QStringLiteral("deleted local words of %1").arg(account);
                },
            .onSyncAttempted =
                [this](const QStringList& ids) {
                    log << QStringLiteral("attempted %1").arg(ids.size());
                },
            .onSyncAccepted =
                [this](const QStringList& ids) {
                    log << QStringLiteral("accepted %1").arg(ids.size());
                },
            .googleIdToken = [this] { return googleToken(); },
            .reachability = &network,
            .userDefaults = &defaults,
            .restoreRetryFirst = restoreRetryFirst,
            .restoreRetryLongest = restoreRetryLongest,
        });
        // The connection belongs to this one controller, so it is made anew for each replacement,
        // while the count itself runs on until a test resets it.
        QObject::connect(controller.get(), &AuthController::changed, [this] { ++notifications; });
    }

    QCoro::Task<QString> googleToken() {
        // Counted before the wait, so a call that is still pending shows up too.
        ++googleCalls;
        QTimer delay;
        // The active timer suspends the sign-in even with a delay of 0, so control returns to the
        // caller before the token arrives. With 200 ms a test has time to start a second step
        // while the first one waits.
        delay.setSingleShot(true);
        delay.start(googleDelay);
        co_await delay;
        if (googleFailure)
            std::rethrow_exception(googleFailure);
        co_return QStringLiteral("gtoken");
    }

    // Leaves request records, log and notification count empty, so a test counts only what
    // follows. The epoch is not reset: it is 1 after a new controller's first sign-in. A failed
    // ASSERT_TRUE leaves just this helper, not the calling test, and then the clearing is skipped.
    void signInByEmail() {
        awaitTask(controller->startEmail(QStringLiteral("a@example.test")));
        awaitTask(controller->verifyEmail(QStringLiteral("123456")));
        ASSERT_TRUE(controller->signedIn());
        backend.clearRequests();
        log.clear();
        notifications = 0;
    }

    int requestsTo(const char* method, const char* path) const {
        return int(backend.requestsTo(method, path).size());
    }

    QString error() const { return controller->error().value_or(QStringLiteral("<none>")); }

    // Members are destroyed in reverse order, so the controller goes before the user defaults,
    // store, client, network and backend it works with.
    FakeBackend backend;
    FakeNetworkReachability network;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
    MemorySessionStore store;
    tarvelo::platform::MemoryUserDefaults defaults;
    std::unique_ptr<AuthController> controller;
    std::vector<ClaimRow> localRows;
    QStringList log;
    int notifications = 0;
    int googleCalls = 0;
    std::chrono::milliseconds googleDelay{0};
    // Null means that the Google token source succeeds.
    std::exception_ptr googleFailure;
    // The default pauses are long compared with the steps tested; the retry tests shorten them to
    // 50 ms.
    std::chrono::milliseconds restoreRetryFirst = 5s;
    std::chrono::milliseconds restoreRetryLongest = 5min;
};

TEST_F(AuthControllerTest, RestoreSignsInOnlyWithATokenTheBackendAccepts) {
    // An empty `stored` means nothing was saved, and an empty `meFailure` lets the backend judge
    // the token itself. `clientToken` and `storedAfter` are separate because the two can differ:
    // after a 503 the client has no token while the store still holds t1.
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool failLoad;
        std::optional<RouteFailure> meFailure;
        bool signedIn;
        std::optional<QString> clientToken;
        // What the store holds afterwards, untrimmed.
        std::optional<QString> storedAfter;
        bool asksBackend;
        int notifications;
    };
    const std::optional<QString> none;
    const std::optional<RouteFailure> served;
    const QString t1 = QStringLiteral("t1");
    // Three outcomes are covered. Without a readable, non-blank token nothing is asked, changed or
    // notified. A verdict either signs in or, for a refusal as well as a 403, empties the store.
    // Without a verdict the store stays as it was. In the accepted case "t1\n" is used as "t1",
    // yet the store keeps its line break.
    const Case cases[] = {
        {"no stored token", none, false, served, false, none, none, false, 0},
        {"only whitespace stored", QStringLiteral(" \n"), false, served, false, none,
         QStringLiteral(" \n"), false, 0},
        {"store cannot be read", t1, true, served, false, none, t1, false, 0},
        {"accepted token", QStringLiteral("t1\n"), false, served, true, t1, QStringLiteral("t1\n"),
         true, 1},
        {"token refused", QStringLiteral("stale"), false, served, false, none, none, true, 1},
        {"token forbidden", t1, false, RouteFailure::answer(403), false, none, none, true, 1},
        // No verdict on the token: signed out for now, the token kept for later.
        {"backend unreachable", t1, false, RouteFailure::dropConnection(), false, none, t1, true,
         1},
        {"backend failing", t1, false, RouteFailure::answer(503), false, none, t1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySessionStore fresh;
        fresh.setStored(c.stored);
        fresh.failLoad = c.failLoad;
        // The client is shared by the cases, so the token an accepted case left in it must go
        // before the next one starts.
        api->setToken(std::nullopt);
        backend.clearFailures();
        backend.clearRequests();
        if (c.meFailure)
            backend.failRoute("GET", "/auth/me", *c.meFailure);
        // A controller and a store of its own per case, so account, epoch and stored token start
        // afresh.
        AuthController auth({.api = *api, .sessionStore = fresh});
        int changes = 0;
        QObject::connect(&auth, &AuthController::changed, [&] { ++changes; });

        awaitTask(auth.restore());

        EXPECT_EQ(auth.signedIn(), c.signedIn);
        EXPECT_EQ(auth.account() ? auth.account()->id : QString(), c.signedIn ? "u1" : "");
        // Restoring resumes an earlier session and does not raise the epoch, unlike a new sign-in
        // or a sign-out.
        EXPECT_EQ(auth.epoch(), 0);
        EXPECT_EQ(api->token(), c.clientToken);
        EXPECT_EQ(fresh.stored(), c.storedAfter);
        // Compares whether the backend was asked, not how many requests it took.
        EXPECT_EQ(requestsTo("GET", "/auth/me") > 0, c.asksBackend);
        EXPECT_EQ(changes, c.notifications);
    }
}

TEST_F(AuthControllerTest, OfflineStartIsRestoredWhenTheNetworkComesBack) {
    store.setStored(QStringLiteral("t1"));
    // Without a times() limit the failure lasts until clearFailures, so the restore below cannot
    // succeed by being repeated.
    backend.failRoute("GET", "/auth/me", RouteFailure::dropConnection());
    awaitTask(controller->restore());
    ASSERT_FALSE(controller->signedIn());

    backend.clearFailures();
    // The returning network starts the restore inside the controller, which leaves the test no
    // task to await; it has to poll for the result. The first timed retry is not due until 5 s
    // after the failure.
    network.comeBack();
    EXPECT_TRUE(tarvelo::testing::waitUntil([&] { return controller->signedIn(); }));
    EXPECT_EQ(controller->account()->id, QStringLiteral("u1"));
    EXPECT_EQ(api->token(), QStringLiteral("t1"));

    // Once restored, or once the user chose another session, a returning network asks nothing.
    awaitTask(controller->signOut());
    // Drops the records of the restore and the sign-out, so the zero below speaks only of the
    // second comeBack.
    backend.clearRequests();
    network.comeBack();
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", "/auth/me"), 0);
}

TEST_F(AuthControllerTest, UnansweredRestoreIsTriedAgainAfterDoublingPausesUntilAnswered) {
    restoreRetryFirst = 50ms;
    restoreRetryLongest = 100ms;
    makeController();
    // The backend's observer writes `asked` while the test reads it, so both sides take the mutex.
    std::mutex mutex;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> asked;
    backend.setRequestObserver([&](const tarvelo::fake_backend::RecordedRequest& request) {
        if (request.path == "/auth/me") {
            const std::lock_guard lock(mutex);
            asked.push_back(clock.elapsed());
        }
    });
    const auto askedCount = [&] {
        const std::lock_guard lock(mutex);
        return asked.size();
    };
    store.setStored(QStringLiteral("t1"));
    // The backend fails: no verdict on the token, and no word from the network, which stayed
    // up throughout.
    backend.failRoute("GET", "/auth/me", RouteFailure::answer(503).times(4));
    // This task ends with the first failed answer. The later tries run on the controller's own
    // timer, which is why the sign-in is polled for below.
    awaitTask(controller->restore());
    ASSERT_FALSE(controller->signedIn());
    EXPECT_EQ(store.stored(), QStringLiteral("t1"));

    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return controller->signedIn(); }, 5s));
    EXPECT_EQ(controller->account()->id, QStringLiteral("u1"));
    EXPECT_EQ(controller->epoch(), 0);
    {
        // The block releases the lock before askedCount is called further down; that takes the
        // same mutex, which must not be locked twice by one thread.
        const std::lock_guard lock(mutex);
        // Four tries meet the scripted 503 and the fifth is accepted.
        ASSERT_EQ(asked.size(), 5u);
        // 50 ms, then doubled to the longest pause of 100 ms. The backend sees the tries a
        // little unevenly: each pause starts when the client has read the failed answer.
        EXPECT_GE(asked[1] - asked[0], 40);
        // The pauses are 50, 100, 100 and 100 ms. The lower bounds of 40 and 80 leave room for
        // uneven arrival.
        EXPECT_GE(asked[2] - asked[1], 80);
        EXPECT_GE(asked[3] - asked[2], 80);
        // Without the limit the third pause would be 200 ms, so an upper bound of 190 tells a
        // capped pause from one that went on doubling.
        EXPECT_LT(asked[3] - asked[2], 190);
    }
    // Restored: nothing more is asked.
    runFor(300ms);
    EXPECT_EQ(askedCount(), 5u);
    // The observer refers to locals of this test, while the backend lives on in the fixture, so it
    // has to be removed before they go.
    backend.setRequestObserver({});
}

TEST_F(AuthControllerTest, ANewSessionEndsTheRetriesOfAnUnansweredRestore) {
    // Only the first pause is shortened: a surviving retry would be due after 50 ms, well within
    // the 300 ms watched below.
    restoreRetryFirst = 50ms;
    makeController();
    store.setStored(QStringLiteral("stale"));
    backend.failRoute("GET", "/auth/me", RouteFailure::dropConnection());
    awaitTask(controller->restore());
    // With the route answering again, a leftover retry would reach the backend and have its say on
    // the stale token.
    backend.clearFailures();
    awaitTask(controller->startEmail(QStringLiteral("a@example.test")));
    awaitTask(controller->verifyEmail(QStringLiteral("123456")));
    ASSERT_TRUE(controller->signedIn());
    backend.clearRequests();

    runFor(300ms);
    EXPECT_EQ(requestsTo("GET", "/auth/me"), 0);
    EXPECT_NE(api->token(), QStringLiteral("stale"));
    // Store and client must agree on the new session's token; a late restore that put back or
    // removed the old one would break this.
    EXPECT_EQ(store.stored(), api->token());
}

TEST_F(AuthControllerTest, RestoreAnsweredAfterANewSignInIsDropped) {
    store.setStored(QStringLiteral("stale"));
    // The answer to "stale" is held back for 400 ms, so that the whole e-mail sign-in can finish
    // first. It will be a refusal, and a refusal normally clears the token from store and client,
    // which here would destroy the new session.
    backend.failRoute("GET", "/auth/me", RouteFailure::slow(400ms));
    auto restoring = controller->restore();

    signInByEmail();
    // The sign-in helper has just set the count to zero, so a notification from the overtaken
    // restore would show up below.
    awaitTask(std::move(restoring));

    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(controller->epoch(), 1);
    ASSERT_TRUE(api->token().has_value());
    EXPECT_EQ(store.stored(), api->token());
    EXPECT_NE(*api->token(), QStringLiteral("stale"));
    EXPECT_EQ(notifications, 0);
}

TEST_F(AuthControllerTest, EmailCodeSignsInAndKeepsTheSession) {
    // Records the state as a listener sees it at each signal, which shows whether the values
    // change together.
    QStringList seen;
    QObject::connect(controller.get(), &AuthController::changed, [&] {
        seen << QStringLiteral("busy=%1 codeSent=%2 signedIn=%3")
                    .arg(controller->busy())
                    .arg(controller->codeSent())
                    .arg(controller->signedIn());
    });

    // The address is trimmed before it is sent and remembered, and the no-break space at the end
    // counts as whitespace too.
    awaitTask(controller->startEmail(QStringLiteral("  a@example.test \u00a0")));
    EXPECT_EQ(controller->pendingEmail(), QStringLiteral("a@example.test"));
    EXPECT_EQ(backend.requestsTo("POST", "/auth/email/start").at(0).json()["email"],
              "a@example.test");

    awaitTask(controller->verifyEmail(QStringLiteral(" 123456 ")));

    // Both steps notify at their start and at their end. The final state arrives in one signal:
    // busy drops, the code step closes and the session begins together, so a listener sees no
    // half-finished mix.
    EXPECT_EQ(seen, (QStringList{"busy=1 codeSent=0 signedIn=0", "busy=0 codeSent=1 signedIn=0",
                                 "busy=1 codeSent=1 signedIn=0", "busy=0 codeSent=0 signedIn=1"}));
    EXPECT_EQ(controller->epoch(), 1);
    EXPECT_EQ(controller->account()->id, QStringLiteral("u1"));
    EXPECT_FALSE(controller->pendingEmail().has_value());
    EXPECT_FALSE(controller->error().has_value());
    ASSERT_TRUE(api->token().has_value());
    // Asks the backend itself whether it knows the client's token, which a comparison of store and
    // client alone could not show.
    EXPECT_TRUE(
        backend.withState([&](auto& s) { return s.hasSession(api->token()->toStdString()); }));
    EXPECT_EQ(store.stored(), api->token());
}

TEST_F(AuthControllerTest, SessionThatCannotBeStoredStillSignsIn) {
    // A failed save does not undo the sign-in and puts no error before the user. The session works
    // through the client's token, but nothing is left in the store for a later restore.
    store.failSave = true;
    signInByEmail();
    EXPECT_EQ(controller->epoch(), 1);
    EXPECT_FALSE(store.stored().has_value());
    EXPECT_FALSE(controller->error().has_value());
}

TEST_F(AuthControllerTest, StartEmailFailuresBecomeTheirTexts) {
    struct Case {
        const char* name;
        const char* address;
        std::optional<RouteFailure> failure;
        const char* error;
    };
    // The error name in the answer's body counts before the status: a 400 with "email_unavailable"
    // gets its own text, not the one about an invalid address. A dropped connection is told apart
    // from a server error by its advice to check the connection.
    const Case cases[] = {
        {"rate limited", "a@example.test", RouteFailure::answer(429, R"({"error":"rate_limited"})"),
         "A code was just sent — check your email or wait a moment."},
        {"unavailable wins over 400", "a@example.test",
         RouteFailure::answer(400, R"({"error":"email_unavailable"})"),
         "Email sign-in isn’t available right now."},
        {"refused address", "not an address", std::nullopt, "Enter a valid email address."},
        {"server error", "a@example.test", RouteFailure::answer(500),
         "Couldn’t send the code — try again."},
        {"offline", "a@example.test", RouteFailure::dropConnection(),
         "Couldn’t send the code — check your connection."},
    };
    // One controller runs through the whole table. A case that left it busy would make the next
    // startEmail do nothing, so the check of busy also guards the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        if (c.failure)
            backend.failRoute("POST", "/auth/email/start", *c.failure);
        awaitTask(controller->startEmail(QString::fromUtf8(c.address)));
        EXPECT_EQ(error(), QString::fromUtf8(c.error));
        EXPECT_FALSE(controller->codeSent());
        EXPECT_FALSE(controller->pendingEmail().has_value());
        EXPECT_FALSE(controller->busy());
    }
}

TEST_F(AuthControllerTest, VerifyEmailFailuresBecomeTheirTexts) {
    struct Case {
        const char* name;
        std::optional<RouteFailure> failure;
        bool expire;
        const char* code;
        const char* error;
        bool codeSentAfter;
    };
    // Whether the code step stays open depends on whether the code may still work. After a wrong
    // code or a lost connection another try makes sense; an expired code or too many tries closes
    // the step, because a new code is needed.
    const Case cases[] = {
        {"wrong code", std::nullopt, false, "000000", "That code didn’t match. Try again.", true},
        {"expired code", std::nullopt, true, "123456", "That code expired — request a new one.",
         false},
        {"too many tries", RouteFailure::answer(429, R"({"error":"too_many_attempts"})"), false,
         "123456", "Too many tries — request a new code.", false},
        {"offline", RouteFailure::dropConnection(), false, "123456",
         "Couldn’t verify the code — check your connection.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        awaitTask(controller->startEmail(QStringLiteral("b@example.test")));
        ASSERT_TRUE(controller->codeSent());
        // The expiry is set in the backend's state after the code was sent, so the refusal comes
        // from the backend's own check and not from a scripted answer.
        if (c.expire)
            backend.withState([](auto& s) { s.expireEmailCode("b@example.test"); });
        if (c.failure)
            backend.failRoute("POST", "/auth/email/verify", *c.failure);

        awaitTask(controller->verifyEmail(QString::fromUtf8(c.code)));

        EXPECT_EQ(error(), QString::fromUtf8(c.error));
        EXPECT_EQ(controller->codeSent(), c.codeSentAfter);
        // The address survives even when the code does not, so a new code can be requested without
        // typing it again.
        EXPECT_EQ(controller->pendingEmail(), QStringLiteral("b@example.test"));
        EXPECT_FALSE(controller->signedIn());
        EXPECT_EQ(controller->epoch(), 0);
        // Clears address, code step and error, so the next case starts from the beginning. The
        // checks after the loop look at this reset for the last case.
        controller->resetEmailFlow();
    }
    EXPECT_FALSE(controller->pendingEmail().has_value());
    EXPECT_FALSE(controller->error().has_value());
}

TEST_F(AuthControllerTest, VerifyBeforeAnyCodeDoesNothing) {
    // No address is pending without an earlier startEmail, so the call ends before it turns busy:
    // no request and no signal.
    awaitTask(controller->verifyEmail(QStringLiteral("123456")));
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(notifications, 0);
}

TEST_F(AuthControllerTest, SignOutEndsTheSessionEvenOffline) {
    // Both rounds use the same controller, so the epoch goes from 1 to 2 and then from 3 to 4.
    // That is why it is compared with the value read before the sign-out.
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        backend.clearFailures();
        signInByEmail();
        const int epoch = controller->epoch();
        // Copied now because the client has no token after the sign-out, and the backend is asked
        // about this one later.
        const QString token = *api->token();
        if (offline)
            backend.failRoute("POST", "/auth/signout", RouteFailure::dropConnection());

        awaitTask(controller->signOut());

        EXPECT_FALSE(controller->signedIn());
        EXPECT_FALSE(controller->account().has_value());
        EXPECT_EQ(controller->epoch(), epoch + 1);
        EXPECT_FALSE(api->token().has_value());
        EXPECT_FALSE(store.stored().has_value());
        EXPECT_FALSE(controller->busy());
        // Locally both rounds end alike. On the backend the session is gone only when the request
        // arrived; offline it still exists there.
        EXPECT_EQ(backend.withState([&](auto& s) { return s.hasSession(token.toStdString()); }),
                  offline);
    }
}

// A restart still tells the signed-out reader that their words stayed in the account.
TEST_F(AuthControllerTest, HavingLeftAnAccountOutlastsARestartUntilTheNextSignIn) {
    EXPECT_FALSE(controller->leftAnAccount());
    signInByEmail();
    awaitTask(controller->signOut());
    EXPECT_TRUE(controller->leftAnAccount());

    // The new controller has nothing but the user defaults and the emptied session store to learn
    // from, so the answer must have been saved in one of them.
    makeController();
    EXPECT_TRUE(controller->leftAnAccount());

    signInByEmail();
    EXPECT_FALSE(controller->leftAnAccount());
    // This controller is signed out as well, since nobody called restore. The answer is still
    // false, because the sign-in before it cleared the saved mark.
    makeController();
    EXPECT_FALSE(controller->leftAnAccount());
}

TEST_F(AuthControllerTest, DeleteAccountSignsOutOnlyWhenTheBackendDeleted) {
    signInByEmail();
    // Fails one request only, so the same call succeeds the second time.
    backend.failRoute("DELETE", "/account", RouteFailure::answer(500).times(1));

    // outcomeOf holds the failure as a value, so the test can look at the exception and then go
    // on.
    const auto refused = outcomeOf(controller->deleteAccount());
    ASSERT_TRUE(refused.apiError().has_value());
    EXPECT_EQ(refused.apiError()->status(), 500);
    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(controller->epoch(), 1);
    EXPECT_FALSE(controller->busy());
    EXPECT_TRUE(store.stored().has_value());
    EXPECT_TRUE(log.isEmpty()) << "local words went with a refused deletion";

    const auto deleted = outcomeOf(controller->deleteAccount());
    EXPECT_FALSE(deleted.failure);
    // The account id has to be taken before the session ends, as the callback that deletes the
    // local words needs it. In the refused attempt above that callback was not called at all.
    EXPECT_EQ(log, QStringList{QStringLiteral("deleted local words of u1")});
    EXPECT_FALSE(controller->signedIn());
    EXPECT_EQ(controller->epoch(), 2);
    EXPECT_FALSE(store.stored().has_value());
    EXPECT_FALSE(backend.withState([](auto& s) { return s.account("u1").has_value(); }));
}

TEST_F(AuthControllerTest, DeleteAccountAskedDuringASyncFollowsIt) {
    signInByEmail();
    localRows = numberedRows(3);
    // Keeps the sync waiting for 200 ms, so the deletion is asked for while the controller is
    // busy.
    backend.failRoute("POST", "/words/claim", RouteFailure::slow(200ms));
    auto syncing = controller->syncLocalCaptures();
    ASSERT_TRUE(controller->busy());

    // Unlike a second sign-in, a deletion asked for during other work is not dropped: it waits its
    // turn. The sync still returns 3, and the claim reaches the backend before the account goes.
    const auto deleted = outcomeOf(controller->deleteAccount());
    EXPECT_FALSE(deleted.failure);
    EXPECT_EQ(awaitTask(std::move(syncing)), 3);
    EXPECT_FALSE(controller->signedIn());
    EXPECT_FALSE(controller->busy());
    QStringList order;
    for (const auto& request : backend.requests())
        order << QString::fromStdString(request.method + " " + request.path);
    EXPECT_EQ(order, (QStringList{"POST /words/claim", "DELETE /account"}));
    EXPECT_FALSE(backend.withState([](auto& s) { return s.account("u1").has_value(); }));
}

TEST_F(AuthControllerTest, DeleteAccountAskedDuringASignOutFailsWithoutASession) {
    signInByEmail();
    backend.failRoute("POST", "/auth/signout", RouteFailure::slow(200ms));
    auto signingOut = controller->signOut();
    // When the sign-out has begun, the deletion must not go through on the strength of the old
    // session. It fails with AuthControllerSignedOut, sends nothing and leaves the account in the
    // backend.
    const auto deleted = outcomeOf(controller->deleteAccount());
    ASSERT_TRUE(deleted.failure);
    EXPECT_THROW(std::rethrow_exception(deleted.failure), AuthControllerSignedOut);
    EXPECT_TRUE(awaitTask(std::move(signingOut)));
    EXPECT_EQ(requestsTo("DELETE", "/account"), 0);
    EXPECT_TRUE(backend.withState([](auto& s) { return s.account("u1").has_value(); }));
}

TEST_F(AuthControllerTest, RefreshAccountTakesTheBackendsAccountUnlessOvertaken) {
    signInByEmail();
    tarvelo::api::TarveloApi::AccountChanges changes;
    changes.reminderTime = QStringLiteral("09:15");
    // The change goes through the client, past the controller, which learns of it only by the
    // refresh.
    awaitTask(api->updateAccount(changes));
    awaitTask(controller->refreshAccount());
    EXPECT_EQ(controller->account()->reminderTime, QStringLiteral("09:15"));
    EXPECT_EQ(notifications, 1);

    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    // Both events make the awaited answer out of date: the first sets a newer account, the second
    // ends the session. Either way the 10:45 in that answer must not appear.
    const Case cases[] = {
        {"applyAccount",
         [&] {
             tarvelo::api::Account applied = *controller->account();
             applied.reminderTime = QStringLiteral("07:00");
             controller->applyAccount(applied);
         }},
        {"sign-out", [&] { awaitTask(controller->signOut()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!controller->signedIn())
            signInByEmail();
        changes.reminderTime = QStringLiteral("10:45");
        awaitTask(api->updateAccount(changes));
        backend.failRoute("GET", "/auth/me", RouteFailure::slow(300ms).times(1));
        auto refreshing = controller->refreshAccount();
        c.meanwhile();
        // Read after the event in between, whose own notifications are thereby left out; from here
        // on the refresh must add none.
        const int before = notifications;
        awaitTask(std::move(refreshing));
        EXPECT_EQ(notifications, before);
        // After the sign-out there is no account, so the left side is empty and differs from 10:45
        // as well.
        EXPECT_NE(controller->account() ? controller->account()->reminderTime : std::nullopt,
                  QStringLiteral("10:45"));
    }
}

TEST_F(AuthControllerTest, ClaimRowsMarksWhatTheBackendAccepted) {
    signInByEmail();
    // The row with an empty unit is sent but not accepted: 3 attempted, 2 accepted, and r2 is
    // missing from the marked ids. A row that was not accepted stays unclaimed locally.
    awaitTask(controller->claimRows({row(QStringLiteral("r1"), QStringLiteral("ran")),
                                     row(QStringLiteral("r2"), QString()),
                                     row(QStringLiteral("r3"), QStringLiteral("give up"))}));

    EXPECT_EQ(log, (QStringList{"attempted 3", "accepted 2", "marked r1,r3 for u1"}));
    EXPECT_EQ(notifications, 1);
    const auto claims = backend.requestsTo("POST", "/words/claim");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].json()["install_id"], "install-1");
    EXPECT_EQ(backend.withState([](auto& s) { return s.words("u1").size(); }), 2u);
}

TEST_F(AuthControllerTest, ClaimRowsDoesNothingWhileSignedOut) {
    // The session is checked before the first callback, so not even an attempt is logged.
    awaitTask(controller->claimRows({row(QStringLiteral("r1"), QStringLiteral("ran"))}));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(AuthControllerTest, SignOutDuringAClaimStopsItBeforeMarking) {
    signInByEmail();
    // The first batch's answer takes 300 ms and the sign-out comes after 50. The 700 rows would
    // make batches of 500 and 200; the attempt at the first is logged before its request, and
    // after the answer the claim finds the session gone, so it neither marks the rows nor sends
    // the rest.
    backend.failRoute("POST", "/words/claim", RouteFailure::slow(300ms));
    auto claiming = controller->claimRows(numberedRows(700));
    QTimer::singleShot(50ms, [&] { controller->signOut(); });
    awaitTask(std::move(claiming));
    // The task of the sign-out is dropped in the timer's callback, so its end can be seen only by
    // busy going down.
    tarvelo::testing::waitUntil([&] { return !controller->busy(); });

    EXPECT_EQ(log, QStringList{"attempted 500"});
    EXPECT_FALSE(controller->signedIn());
    // The sign-out's own begin and end, nothing from the claim.
    EXPECT_EQ(notifications, 2);
}

TEST_F(AuthControllerTest, ClaimFailureAfterAMarkedBatchStillNotifiesOnce) {
    signInByEmail();
    // The first claim passes and later ones fail: 600 rows become a marked batch of 500 and a
    // refused one of 100.
    backend.failRoute("POST", "/words/claim", RouteFailure::answer(503).skipping(1));
    awaitTask(controller->claimRows(numberedRows(600)));
    // The third entry lists 500 ids, so it is compared with itself here and its beginning is
    // checked on the next line.
    EXPECT_EQ(log.mid(0, 3), (QStringList{"attempted 500", "accepted 500", log.value(2)}));
    EXPECT_TRUE(log.value(2).startsWith(QStringLiteral("marked r0,r1,")));
    EXPECT_EQ(log.value(3), QStringLiteral("attempted 100"));
    EXPECT_EQ(log.size(), 4);
    // Something was marked, so listeners must hear of it although the claim broke off later.
    EXPECT_EQ(notifications, 1);
}

TEST_F(AuthControllerTest, SyncClaimsEveryLocalWordInBatchesOf500) {
    signInByEmail();
    localRows = numberedRows(1200);
    EXPECT_EQ(controller->pendingAnonymousCount(), 1200);

    // The returned count is the sum over the batches, 500 + 500 + 200. Each batch is marked by
    // itself, so a failure in a later one would not lose what was accepted before.
    EXPECT_EQ(awaitTask(controller->syncLocalCaptures()), 1200);

    std::vector<std::size_t> sizes;
    for (const auto& claim : backend.requestsTo("POST", "/words/claim"))
        sizes.push_back(claim.json()["rows"].size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 200}));
    EXPECT_EQ(log.filter(QStringLiteral("marked")).size(), 3);
    EXPECT_FALSE(controller->busy());
    EXPECT_FALSE(controller->error().has_value());
}

TEST_F(AuthControllerTest, SyncFailureKeepsTheCountOfEarlierBatches) {
    struct Case {
        const char* name;
        int rows;
        RouteFailure failure;
        int claimed;
        const char* error;
    };
    // The count tells what really reached the account: of 700 rows the first 500 are claimed and
    // the refused 200 are not. With no connection from the start it is 0. The error is set in both
    // cases, even when part of the words went through.
    const Case cases[] = {
        {"refused second batch", 700, RouteFailure::answer(500).skipping(1), 500,
         "Couldn’t sync your words — try again."},
        {"offline from the start", 3, RouteFailure::dropConnection(), 0,
         "Couldn’t sync your words — check your connection."},
    };
    signInByEmail();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        localRows = numberedRows(c.rows);
        backend.clearFailures();
        backend.failRoute("POST", "/words/claim", c.failure);
        EXPECT_EQ(awaitTask(controller->syncLocalCaptures()), c.claimed);
        EXPECT_EQ(error(), QString::fromUtf8(c.error));
        EXPECT_FALSE(controller->busy());
    }
}

TEST_F(AuthControllerTest, SyncWhileSignedOutAnswersZeroAtOnce) {
    localRows = numberedRows(3);
    EXPECT_EQ(awaitTask(controller->syncLocalCaptures()), 0);
    // Three rows are waiting locally, but signed out the controller reports none.
    EXPECT_EQ(controller->pendingAnonymousCount(), 0);
    EXPECT_EQ(notifications, 0);
}

TEST_F(AuthControllerTest, SocialSignInOutcomes) {
    struct Case {
        const char* name;
        bool apple;
        std::exception_ptr providerFailure;
        bool signedIn;
        const char* error;
    };
    // The parameter's type is deduced, so each exception is stored with its exact type; the
    // controller tells canceled, unavailable and other failures apart by it.
    const auto failure = [](auto e) { return std::make_exception_ptr(e); };
    // A canceled sign-in leaves no error, since the user ended it. The accepted case comes first,
    // so its epoch is 1.
    const Case cases[] = {
        {"google token accepted", false, nullptr, true, "<none>"},
        {"google canceled", false, failure(SocialSignInCanceled()), false, "<none>"},
        {"google unavailable", false, failure(SocialSignInUnavailable()), false,
         "Google sign-in isn’t set up on this build yet — use email for now."},
        {"google provider error", false, failure(std::runtime_error("broken")), false,
         "Google sign-in couldn’t be verified — if it keeps failing, it isn’t fully set up yet, "
         "so use email for now."},
        {"apple on this system", true, nullptr, false,
         "Apple sign-in isn’t set up on this build yet — use email for now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        googleFailure = c.providerFailure;
        awaitTask(c.apple ? controller->signInWithApple() : controller->signInWithGoogle());
        EXPECT_EQ(controller->signedIn(), c.signedIn);
        EXPECT_EQ(error(), QString::fromUtf8(c.error));
        EXPECT_FALSE(controller->busy());
        if (c.signedIn) {
            // The fake backend forms the id from the token, so "google-gtoken" shows that the
            // token source's "gtoken" arrived there.
            EXPECT_EQ(controller->account()->id, QStringLiteral("google-gtoken"));
            EXPECT_EQ(controller->epoch(), 1);
            EXPECT_EQ(store.stored(), api->token());
            // Ends the session, so the failing cases after it start signed out and their check of
            // signedIn means something.
            awaitTask(controller->signOut());
        }
    }
}

TEST_F(AuthControllerTest, BackendRefusingTheGoogleTokenIsUnverified) {
    // Here the token source succeeds and the backend refuses what it gave. The user sees the same
    // text as after a provider failure.
    backend.failRoute("POST", "/auth/session",
                      RouteFailure::answer(401, R"({"error":"invalid_credential"})"));
    awaitTask(controller->signInWithGoogle());
    EXPECT_FALSE(controller->signedIn());
    EXPECT_TRUE(error().startsWith(QStringLiteral("Google sign-in couldn’t be verified")));
}

TEST_F(AuthControllerTest, SecondPressWhileSigningInDoesNothing) {
    googleDelay = 200ms;
    auto first = controller->signInWithGoogle();
    auto second = controller->signInWithGoogle();
    auto email = controller->startEmail(QStringLiteral("a@example.test"));
    // These two end at once, because the first sign-in holds the controller. The check of busy
    // that follows shows that they finished while it was still waiting for its token.
    awaitTask(std::move(second));
    awaitTask(std::move(email));
    EXPECT_TRUE(controller->busy());
    awaitTask(std::move(first));
    EXPECT_EQ(googleCalls, 1);
    EXPECT_EQ(requestsTo("POST", "/auth/email/start"), 0);
    EXPECT_TRUE(controller->signedIn());
}

TEST_F(AuthControllerTest, DisposedControllerFinishesWithoutNotifying) {
    googleDelay = 100ms;
    auto signingIn = controller->signInWithGoogle();
    controller->dispose();
    // Starting the sign-in has already notified, so the count is reset here. After dispose the
    // running step still completes its work and signs in, but it no longer signals.
    notifications = 0;
    awaitTask(std::move(signingIn));
    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(controller->disposed());
}

// Every user-started step outlives a controller destroyed while it waits, whichever way
// the wait ends.
TEST_F(AuthControllerTest, ControllerDestroyedWhileAStepWaitsIsNotTouchedAgain) {
    // The three endings cover a normal answer, an error answer and a lost connection. Each comes
    // 200 ms after the request, long after the controller is destroyed at 50 ms.
    struct Ending {
        const char* name;
        RouteFailure failure;
    };
    const Ending endings[] = {
        {"answered", RouteFailure::slow(200ms)},
        {"refused", RouteFailure::answer(400, R"({"error":"invalid_code"})").after(200ms)},
        {"unreachable", RouteFailure::dropConnection().after(200ms)},
    };
    struct Step {
        const char* name;
        const char* method;
        const char* path;
        std::function<void()> prepare;
        // Has no result, so that all steps fit one table; the sync goes through a small coroutine
        // that discards its count.
        std::function<QCoro::Task<void>()> run;
    };
    // Each case asks for its own address: the backend limits codes per address.
    int attempt = 0;
    // Reads `attempt` by reference at each call: `prepare` and `run` of one case get the same
    // address, and the next case a new one. Four steps with three endings count it from 1 to 12.
    const auto address = [&] { return QStringLiteral("c%1@example.test").arg(attempt); };
    const Step steps[] = {
        {"Google sign-in", "POST", "/auth/session", [] {},
         [&] { return controller->signInWithGoogle(); }},
        {"start e-mail", "POST", "/auth/email/start", [] {},
         [&] { return controller->startEmail(address()); }},
        {"verify e-mail", "POST", "/auth/email/verify",
         [&] { awaitTask(controller->startEmail(address())); },
         [&] { return controller->verifyEmail(QStringLiteral("123456")); }},
        {"sync", "POST", "/words/claim",
         [&] {
             // Signs in by restoring the seeded token, which needs no code and hence no address.
             store.setStored(QStringLiteral("t1"));
             awaitTask(controller->restore());
             ASSERT_TRUE(controller->signedIn());
             localRows = numberedRows(3);
         },
         [&]() -> QCoro::Task<void> { co_await controller->syncLocalCaptures(); }},
    };
    for (const Step& step : steps) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(step.name) + ", " + ending.name);
            ++attempt;
            backend.clearFailures();
            makeController();
            // Runs before the failure is scripted and the records are cleared, so its own requests
            // succeed and are not counted.
            step.prepare();
            backend.clearRequests();
            backend.failRoute(step.method, step.path, ending.failure);

            // The step runs up to its first wait within this call, so the request is under way
            // before the timer removes the controller.
            QCoro::Task<void> running = step.run();
            QTimer::singleShot(50ms, [&] { controller.reset(); });
            // The task has to finish by itself after the controller is gone; code after the wait
            // that used the destroyed object would be undefined behaviour.
            EXPECT_TRUE(awaitTask(std::move(running)));
            EXPECT_FALSE(controller);
            // Shows that the step had really sent its request, so the case did not pass by ending
            // early.
            EXPECT_GE(requestsTo(step.method, step.path), 1);
        }
    }
}

} // namespace
