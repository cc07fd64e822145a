/*
 * Checks the update checker from feed address to outcome text, against local servers and with a
 * clock the tests move by hand. A test sets what the server answers, starts a check, waits until
 * it is no longer running and compares the outcome. The cases cover version comparison, refused
 * addresses, failing servers, size and time limits, the daily interval, and checks that are
 * overtaken or destroyed midway. Most failure cases offer a newer version, so a missing refusal
 * would show up as an available update.
 */
#include "host_app/update/update_checker.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tarvelo_text_rules/src/json_nesting.h"
#include "tests/support/async_wait.h"
#include "tests/support/route_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace tarvelo;
using host_app::UpdateChecker;
using host_app::UpdateCheckOutcome;
using tarvelo::testing::drainEvents;
using tarvelo::testing::RouteServer;
using tarvelo::testing::waitUntil;

namespace {

constexpr qint64 kDay = 24LL * 60 * 60 * 1000;

// The checkers made here share the defaults, the clock and the feed address, and their callbacks
// read the fixture's members, so a checker must not outlive the fixture.
class UpdateCheckerTest : public ::testing::Test {
protected:
    // Stores the address in the fixture and lets the checker read it at the start of a check, so a
    // later call also changes the feed of checkers made earlier. The size limit keeps its default
    // of 65536 bytes.
    std::unique_ptr<UpdateChecker>
    makeChecker(QString feedUrl, std::chrono::milliseconds timeLimit = std::chrono::seconds(30)) {
        feed = std::move(feedUrl);
        return std::make_unique<UpdateChecker>(
            UpdateChecker::Options{[this] { return feed; }, QVersionNumber(1, 4, 0), &defaults,
                                   [this] { return now; }, timeLimit});
    }
    QString url(const std::string& path) const {
        return QString::fromStdString(server.baseUrl() + path);
    }
    // Runs a check the user asked for to its end.
    UpdateCheckOutcome checkNow(UpdateChecker& checker) {
        checker.checkNow();
        waitUntil([&] { return !checker.isChecking(); });
        // If the wait runs out there is no outcome, and the default one is Failed with an empty
        // text, so comparing the text still catches it.
        return checker.outcome().value_or(UpdateCheckOutcome{});
    }

    RouteServer server;
    platform::MemoryUserDefaults defaults;
    QString feed;
    // Milliseconds, like kDay; time passes only when a test changes this value.
    qint64 now = 1'800'000'000'000;
};

} // namespace

TEST_F(UpdateCheckerTest, FeedVersionIsComparedWithTheRunningOne) {
    using Kind = UpdateCheckOutcome::Kind;
    // 1.10.0 is newer than 1.4.0 because the parts compare as numbers, 10 against 4, not as text.
    // A page that is not https is dropped without spoiling the result, and an up-to-date outcome
    // carries no page even when the feed names one.
    struct Case {
        const char* name;
        std::string body;
        Kind kind;
        QString text;
        QString page;
    } cases[] = {
        {"newer", R"({"version": "1.10.0", "page": "https://tarvelo.org/releases/1.10"})",
         Kind::Available, "Tarvelo 1.10.0 is available.", "https://tarvelo.org/releases/1.10"},
        {"newer with a page that is not https", R"({"version": "2", "page": "http://x.test/"})",
         Kind::Available, "Tarvelo 2 is available.", ""},
        {"same", R"({"version": "1.4", "page": "https://tarvelo.org/"})", Kind::UpToDate,
         "Tarvelo is up to date.", ""},
        {"older", R"({"version": "1.3.9"})", Kind::UpToDate, "Tarvelo is up to date.", ""},
        {"not JSON", "<html>", Kind::Failed,
         "Couldn’t check for updates: the update server’s answer could not be read.", ""},
        {"version not a number", R"({"version": "1.5-beta"})", Kind::Failed,
         "Couldn’t check for updates: the update server’s answer could not be read.", ""},
        {"version missing", R"({"page": "https://tarvelo.org/"})", Kind::Failed,
         "Couldn’t check for updates: the update server’s answer could not be read.", ""},
    };
    // One checker serves all the cases, so each run also shows that nothing of the previous
    // outcome lingers.
    const std::unique_ptr<UpdateChecker> checker = makeChecker(url("/latest.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.set("/latest.json", 200, c.body);
        const UpdateCheckOutcome outcome = checkNow(*checker);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(outcome.releasePage.toString(), c.page);
        EXPECT_TRUE(checker->shouldAnnounce()) << "the user asked: every outcome is shown";
    }
}

// A loopback port nothing listens on.
static quint16 closedPort() {
    // Listening without naming a port makes the system pick a free one. It has to be read before
    // close(), after which the server no longer reports it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TEST_F(UpdateCheckerTest, UnsafeOrFailingFeedsAreRefusedInWords) {
    // A second server has another port and thus another origin. It offers a newer version, so
    // following the redirect would give Available, and its request count would show the visit.
    RouteServer other;
    other.set("/latest.json", 200, R"({"version": "9.0"})");
    server.set("/moved", 302, "", other.baseUrl() + "/latest.json");
    server.set("/broken", 500, "{}");
    // The enclosing object adds one level to these arrays, so the answer is nested one deeper than
    // the limit.
    const int deep = tarvelo::text_rules::kJsonNestingLimit;
    server.set("/deep", 200,
               R"({"version": "9.0", "deep": )" + std::string(deep, '[') + std::string(deep, ']') +
                   "}");
    struct Case {
        const char* name;
        QString feed;
        QString text;
    } cases[] = {
        {"http to another computer", "http://updates.example.test/latest.json",
         "Couldn’t check for updates: the update feed must be an https address."},
        {"another scheme", "file:///etc/passwd",
         "Couldn’t check for updates: the update feed must be an https address."},
        {"no feed set", "", "Couldn’t check for updates: no update feed is set."},
        {"redirect to another origin", url("/moved"),
         "Couldn’t check for updates: the update server sent the check to another address."},
        {"server failure", url("/broken"),
         "Couldn’t check for updates: the update server answered 500."},
        {"nested too deeply", url("/deep"),
         "Couldn’t check for updates: the update server’s answer could not be read."},
        {"nothing listening", QStringLiteral("http://127.0.0.1:%1/latest.json").arg(closedPort()),
         "Couldn’t check for updates: the update server can’t be reached — check your "
         "connection and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<UpdateChecker> checker = makeChecker(c.feed);
        const UpdateCheckOutcome outcome = checkNow(*checker);
        EXPECT_EQ(outcome.kind, UpdateCheckOutcome::Kind::Failed);
        EXPECT_EQ(outcome.text, c.text);
    }
    // The failure text alone would not prove this: the request could have been sent and its answer
    // discarded.
    EXPECT_EQ(other.requestCount("/latest.json"), 0) << "the redirect was followed";
}

TEST_F(UpdateCheckerTest, ALargeOrTricklingFeedIsRefusedWithinItsLimits) {
    using namespace std::chrono_literals;
    const std::string newer = R"({"version": "1.5.0"})";
    // Valid JSON all the same: only the limits refuse it.
    server.set("/large.json", 200, newer + std::string(1024 * 1024, ' '));
    server.setTrickle("/trickle.json", newer, 100ms);
    // The large feed gets all the time it could want, so only its size refuses it, also on a
    // loaded machine.
    struct Case {
        const char* name;
        const char* path;
        std::chrono::milliseconds limit;
        QString text;
    } cases[] = {
        {"larger than a feed", "/large.json", 30s,
         "Couldn’t check for updates: the update server answered more than 65536 bytes."},
        {"a byte now and then", "/trickle.json", 500ms,
         "Couldn’t check for updates: the update server took longer than 0.5 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<UpdateChecker> checker = makeChecker(url(c.path), c.limit);
        const auto started = std::chrono::steady_clock::now();
        const UpdateCheckOutcome outcome = checkNow(*checker);
        // The second on top is slack for a slow machine: the trickling feed has to be given up
        // within 1.5 s, counted from the start of the check.
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.limit + 1s);
        EXPECT_EQ(outcome.kind, UpdateCheckOutcome::Kind::Failed);
        EXPECT_EQ(outcome.text, c.text);
    }
}

TEST_F(UpdateCheckerTest, AutomaticCheckRunsOnceADayAndSpeaksOnlyOfANewerVersion) {
    server.set("/latest.json", 200, R"({"version": "1.4.0"})");
    const std::unique_ptr<UpdateChecker> checker = makeChecker(url("/latest.json"));

    checker->checkAutomaticallyIfDue();
    ASSERT_TRUE(waitUntil([&] { return checker->outcome().has_value(); }));
    EXPECT_EQ(checker->outcome()->kind, UpdateCheckOutcome::Kind::UpToDate);
    EXPECT_FALSE(checker->shouldAnnounce()) << "an automatic check keeps quiet when up to date";

    server.set("/latest.json", 200, R"({"version": "1.5.0"})");
    // One millisecond short of a day after the first check, so it is still too early. The next
    // step adds that millisecond and lands exactly on the interval, which is enough.
    now += kDay - 1;
    checker->checkAutomaticallyIfDue();
    // A check that starts sets its running flag before the call returns, so this can be tested
    // without waiting.
    EXPECT_FALSE(checker->isChecking()) << "checked again within a day";
    EXPECT_EQ(server.requestCount("/latest.json"), 1);

    now += 1;
    checker->checkAutomaticallyIfDue();
    ASSERT_TRUE(waitUntil([&] { return checker->outcome().has_value(); }));
    EXPECT_EQ(checker->outcome()->kind, UpdateCheckOutcome::Kind::Available);
    EXPECT_TRUE(checker->shouldAnnounce());
    EXPECT_EQ(server.requestCount("/latest.json"), 2);

    // A clock set back does not hold the checks off.
    now -= 10 * kDay;
    checker->checkAutomaticallyIfDue();
    EXPECT_TRUE(checker->isChecking());
}

TEST_F(UpdateCheckerTest, ANewCheckSupersedesTheOneRunning) {
    server.set("/latest.json", 200, R"({"version": "1.5.0"})");
    const std::unique_ptr<UpdateChecker> checker = makeChecker(url("/latest.json"));
    int ends = 0;
    // The signal also comes when a check starts, with isChecking() true; only the ends are
    // counted.
    QObject::connect(checker.get(), &UpdateChecker::changed, [&] {
        if (!checker->isChecking())
            ++ends;
    });
    checker->checkNow();
    checker->checkNow();
    ASSERT_TRUE(waitUntil([&] { return !checker->isChecking(); }));
    // Gives the overtaken first check time to deliver its answer, which would raise the count if
    // it were still accepted.
    drainEvents();
    EXPECT_EQ(ends, 1) << "the first check's answer was not dropped";

    // Destroyed mid-check: nothing runs on a dead checker.
    checker->checkNow();
    // Two checkers run side by side. One is destroyed with its request under way, while waiting
    // for the other keeps events running in which a stray continuation would surface.
    std::unique_ptr<UpdateChecker> gone = makeChecker(url("/latest.json"));
    gone->checkNow();
    gone.reset();
    waitUntil([&] { return !checker->isChecking(); });
    drainEvents();
}
