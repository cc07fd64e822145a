/*
 * Checks the shell's decision functions against tables of inputs and expected answers, and
 * HomeCounts against coroutines that answer late or throw. The table loops put each case into the
 * trace, so a failure names the row that broke. The HomeCounts tests need a running event loop:
 * timers fire while waitUntil() polls, and the chosen delays decide which answer arrives first.
 */
#include "tarvelo/src/shell/home_counts.h"
#include "tarvelo/src/shell/home_status_line.h"
#include "tarvelo/src/shell/key_caps.h"
#include "tarvelo/src/shell/surface_routing.h"
#include "tarvelo/src/shell/surface_transitions.h"
#include "tests/support/async_wait.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace tarvelo;
using tarvelo::testing::waitUntil;

// Each rejected row differs from an accepted request in a single point, so a failing row singles
// out the condition that is no longer checked.
TEST(SurfaceRouting, OpensASurfaceOnlyOnceOnboardingIsDoneAndTheServicesExist) {
    struct Case {
        const char* name;
        SurfaceRequest request;
        std::optional<SurfaceOpener> opener;
    };
    const SurfaceRequest ready{.surface = QStringLiteral("wordBook"),
                               .onboardingDone = true,
                               .servicesReady = true,
                               .hasAuth = true,
                               .hasScreenRecordingPermission = true,
                               .hasOpenScreenRecordingSettings = true};
    // Changes a copy, so no row affects another.
    const auto with = [&](auto change) {
        SurfaceRequest request = ready;
        change(request);
        return request;
    };
    const Case cases[] = {
        {"word book", ready, SurfaceOpener::wordBook},
        {"review", with([](SurfaceRequest& r) { r.surface = QStringLiteral("review"); }),
         SurfaceOpener::review},
        {"settings", with([](SurfaceRequest& r) { r.surface = QStringLiteral("settings"); }),
         SurfaceOpener::settings},
        {"settings without the permission callbacks", with([](SurfaceRequest& r) {
             // One of the two callbacks stays available, which shows that a single one is not
             // enough.
             r.surface = QStringLiteral("settings");
             r.hasOpenScreenRecordingSettings = false;
         }),
         std::nullopt},
        {"an unknown name", with([](SurfaceRequest& r) { r.surface = QStringLiteral("help"); }),
         std::nullopt},
        {"names are exact", with([](SurfaceRequest& r) { r.surface = QStringLiteral("wordbook"); }),
         std::nullopt},
        {"before onboarding is done", with([](SurfaceRequest& r) { r.onboardingDone = false; }),
         std::nullopt},
        {"before start-up published", with([](SurfaceRequest& r) { r.servicesReady = false; }),
         std::nullopt},
        {"without a sign-in controller", with([](SurfaceRequest& r) { r.hasAuth = false; }),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(routeSurfaceRequest(c.request), c.opener);
    }
}

TEST(SurfaceTransitions, RootRoutesAreInstantNestedOnesSlideWithCubicCurves) {
    EXPECT_EQ(rootSurfaceRoute().enter.count(), 0);
    EXPECT_EQ(rootSurfaceRoute().leave.count(), 0);
    EXPECT_FALSE(rootSurfaceRoute().slides);
    const SurfaceTransition nested = nestedSurfaceRoute();
    EXPECT_EQ(nested.enter.count(), 220);
    EXPECT_EQ(nested.leave.count(), 260);
    EXPECT_TRUE(nested.slides);
    // Ease-out cubic is past half way at a quarter of the time; ease-in cubic far from it.
    EXPECT_NEAR(nested.enterCurve.valueForProgress(0.25), 0.58, 0.03);
    // The exact cubics give 1 - 0.75³ = 0.578 and 0.25³ = 0.016 at a quarter of the time; the
    // Bézier curves only approximate them, hence the margins.
    EXPECT_NEAR(nested.leaveCurve.valueForProgress(0.25), 0.03, 0.03);
    EXPECT_DOUBLE_EQ(nested.enterCurve.valueForProgress(1.0), 1.0);
}

TEST(KeyCaps, AreTheDisplaysPartsBetweenPlusSigns) {
    struct Case {
        QString display;
        QStringList caps;
    };
    // In "Ctrl++" the first plus ends the part "Ctrl"; the second finds the part empty, is added
    // to it and becomes the last cap.
    const Case cases[] = {
        {QStringLiteral("Alt+E"), {QStringLiteral("Alt"), QStringLiteral("E")}},
        {QStringLiteral("Ctrl+Shift+K"),
         {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("K")}},
        {QStringLiteral("Ctrl+,"), {QStringLiteral("Ctrl"), QStringLiteral(",")}},
        {QStringLiteral("Ctrl++"), {QStringLiteral("Ctrl"), QStringLiteral("+")}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        EXPECT_EQ(capsFor(c.display), c.caps);
    }
}

TEST(HomeStatusLine, SaysWhatIsKnownOfTheKeptAndDueCounts) {
    using Look = StatusRun::Look;
    struct Case {
        const char* name;
        std::optional<qint64> kept;
        std::optional<qint64> due;
        QList<StatusRun> runs;
    };
    // A known 0 and an unknown count are different inputs: kept 0 adds no run, due 0 gives "all
    // caught up", and an unknown due count adds nothing. The -1 row checks that a negative due
    // count reads like 0.
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, {}},
        {"signed out without words", 0, std::nullopt, {}},
        {"one word",
         1,
         std::nullopt,
         {{QStringLiteral("1"), Look::figure}, {QStringLiteral(" word kept")}}},
        {"nothing kept, nothing due", 0, 0, {{QStringLiteral("all caught up")}}},
        {"kept and due",
         5,
         3,
         {{QStringLiteral("5"), Look::figure},
          {QStringLiteral(" words kept")},
          {QStringLiteral("   \u00b7   ")},
          {QStringLiteral("3"), Look::emphasised},
          {QStringLiteral(" due today"), Look::emphasised}}},
        {"kept, nothing due",
         2,
         -1,
         {{QStringLiteral("2"), Look::figure},
          {QStringLiteral(" words kept")},
          {QStringLiteral("   \u00b7   ")},
          {QStringLiteral("all caught up")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(homeStatusRuns(c.kept, c.due), c.runs);
    }
}

namespace {

// The timer lives in the coroutine frame and so survives the wait. Even a delay of 0 goes through
// the event loop, so the answer comes after reset() has returned.
QCoro::Task<qint64> countAfter(std::chrono::milliseconds delay, qint64 value) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return value;
}

} // namespace

TEST(HomeCounts, ALateCountOfAnEarlierSignInIsDropped) {
    HomeCounts counts;
    // Signed in: the backend answers late.
    counts.reset([] { return countAfter(std::chrono::milliseconds(300), 42); },
                 [] { return countAfter(std::chrono::milliseconds(300), 7); });
    EXPECT_EQ(counts.kept(), std::nullopt);
    // Signed out meanwhile: the local count answers at once, and no due count is asked.
    counts.reset([] { return countAfter(std::chrono::milliseconds(0), 3); }, {});
    ASSERT_TRUE(waitUntil([&] { return counts.kept().has_value(); }));
    // 500 ms outlasts the 300 ms of the first reset, so its answers have had time to arrive before
    // the checks.
    QTimer late;
    late.setSingleShot(true);
    late.start(500);
    ASSERT_TRUE(waitUntil([&] { return !late.isActive(); }));
    // The first fetches started with generation 1 and find 2 when they resume, so 42 does not
    // replace 3 and 7 is not stored.
    EXPECT_EQ(counts.kept(), 3);
    EXPECT_EQ(counts.due(), std::nullopt);
}

TEST(HomeCounts, AFailedCountStaysUnknown) {
    HomeCounts counts;
    counts.reset(
        []() -> QCoro::Task<qint64> {
            throw std::runtime_error("offline");
            // Not reached, but it makes the lambda a coroutine: the exception is kept in the task
            // and thrown at the co_await instead of by the call.
            co_return 0;
        },
        [] { return countAfter(std::chrono::milliseconds(0), 0); });
    // A failed count emits no signal to wait for. The kept fetch starts first and fails without
    // suspending, so it is over by the time the due count arrives.
    ASSERT_TRUE(waitUntil([&] { return counts.due().has_value(); }));
    EXPECT_EQ(counts.kept(), std::nullopt);
}
