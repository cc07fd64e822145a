/*
 * Checks the mode's words and how the controller behaves towards its store and its listeners. The
 * controller tests mostly run on a fake store that notes a write when the call begins but stores
 * the value only after its gate and failure checks. That gap lets a test tell a write that has
 * started from one that has finished. Tasks run up to their first real wait as soon as they are
 * called, so many results can be checked before any event is processed.
 */
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/tests/fake_preference_stores.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>

namespace tarvelo::app_core {
namespace {

using tarvelo::testing::awaitTask;
using testing::FakeAppearanceStore;

TEST(AppearanceModeTest, NamesRoundTripAndUnknownWordsMeanSystem) {
    for (AppearanceMode mode :
         {AppearanceMode::System, AppearanceMode::Light, AppearanceMode::Dark})
        EXPECT_EQ(appearanceModeFromName(appearanceModeName(mode)), mode);
    EXPECT_EQ(appearanceModeName(AppearanceMode::Dark), QStringLiteral("dark"));
    // Wrong case, a leading space, no text and an unknown word each miss the table.
    for (const char* word : {"Dark", " light", "", "sepia"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(appearanceModeFromName(QString::fromLatin1(word)), AppearanceMode::System);
    }
}

TEST(AppearanceControllerTest, LoadTakesTheStoredModeAndNotifiesOnce) {
    auto store = std::make_shared<FakeAppearanceStore>(AppearanceMode::Dark);
    AppearanceController controller(store);
    int changed = 0;
    QObject::connect(&controller, &AppearanceController::changed, [&] { ++changed; });
    // The store already holds Dark, so System here shows that nothing is read before load().
    EXPECT_EQ(controller.mode(), AppearanceMode::System);

    awaitTask(controller.load());

    EXPECT_EQ(controller.mode(), AppearanceMode::Dark);
    EXPECT_EQ(changed, 1);
}

TEST(AppearanceControllerTest, FailingReadFollowsTheSystemAndStillNotifiesOnce) {
    auto store = std::make_shared<FakeAppearanceStore>(AppearanceMode::Dark);
    // The stored Dark must not show through when the read throws.
    store->failRead = true;
    AppearanceController controller(store);
    int changed = 0;
    QObject::connect(&controller, &AppearanceController::changed, [&] { ++changed; });

    awaitTask(controller.load());

    EXPECT_EQ(controller.mode(), AppearanceMode::System);
    EXPECT_EQ(changed, 1);
}

TEST(AppearanceControllerTest, NewModeNotifiesAtOnceAndEndsWhenWritten) {
    auto store = std::make_shared<FakeAppearanceStore>();
    // A call picks up the gate when it starts, so hold() has to come before setMode().
    auto& gate = store->hold();
    AppearanceController controller(store);
    int changed = 0;
    QObject::connect(&controller, &AppearanceController::changed, [&] { ++changed; });
    bool ended = false;

    controller.setMode(AppearanceMode::Light).then([&] { ended = true; });

    EXPECT_EQ(controller.mode(), AppearanceMode::Light);
    EXPECT_EQ(changed, 1);
    // Noted on entry to write(), while the call itself still waits at the gate.
    EXPECT_EQ(store->writes, QList<AppearanceMode>{AppearanceMode::Light});
    EXPECT_FALSE(ended);
    gate.open();
    EXPECT_TRUE(tarvelo::testing::waitUntil([&] { return ended; }));
    EXPECT_EQ(store->stored, AppearanceMode::Light);
}

TEST(AppearanceControllerTest, SameModeChangesNothing) {
    auto store = std::make_shared<FakeAppearanceStore>(AppearanceMode::Dark);
    AppearanceController controller(store);
    // Makes Dark the current mode; without this the controller would stand at System and setting
    // Dark would be a real change. Connecting afterwards keeps the signal from load() out of the
    // count.
    awaitTask(controller.load());
    int changed = 0;
    QObject::connect(&controller, &AppearanceController::changed, [&] { ++changed; });

    EXPECT_TRUE(awaitTask(controller.setMode(AppearanceMode::Dark)));

    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(store->writes.isEmpty());
}

TEST(AppearanceControllerTest, FailedWriteEndsQuietlyAndKeepsTheNewMode) {
    auto store = std::make_shared<FakeAppearanceStore>();
    store->failWrite = true;
    AppearanceController controller(store);

    EXPECT_TRUE(awaitTask(controller.setMode(AppearanceMode::Dark)));

    EXPECT_EQ(controller.mode(), AppearanceMode::Dark);
    // The fake throws before it assigns, so it keeps its initial value while the controller moves
    // on.
    EXPECT_EQ(store->stored, AppearanceMode::System);
}

TEST(AppearanceControllerTest, ModeSetByAListenerIsWrittenLast) {
    auto store = std::make_shared<FakeAppearanceStore>();
    auto& gate = store->hold();
    AppearanceController controller(store);
    // Reacts to Light only, so the changed() that Dark causes does not set off another round.
    QObject::connect(&controller, &AppearanceController::changed, &controller, [&] {
        if (controller.mode() == AppearanceMode::Light)
            controller.setMode(AppearanceMode::Dark);
    });

    controller.setMode(AppearanceMode::Light);

    // The Dark write begins inside the signal that Light emits, by which time the Light write has
    // already been noted.
    EXPECT_EQ(store->writes, (QList<AppearanceMode>{AppearanceMode::Light, AppearanceMode::Dark}));
    EXPECT_EQ(controller.mode(), AppearanceMode::Dark);
    gate.open();
    tarvelo::testing::drainEvents();
    EXPECT_EQ(store->stored, AppearanceMode::Dark);
}

TEST(AppearanceControllerTest, ControllerGoingAwayLetsPendingCallsEnd) {
    auto store = std::make_shared<FakeAppearanceStore>(AppearanceMode::Light);
    auto& gate = store->hold();
    auto controller = std::make_unique<AppearanceController>(store);
    QCoro::Task<void> loading = controller->load();
    QCoro::Task<void> setting = controller->setMode(AppearanceMode::Dark);
    // Both calls wait at the gate now. On resuming, load() finds its QPointer null and leaves the
    // members alone, and setMode() has nothing left to do but end after its write.
    controller.reset();

    gate.open();

    EXPECT_TRUE(awaitTask(std::move(loading)));
    EXPECT_TRUE(awaitTask(std::move(setting)));
    EXPECT_EQ(store->stored, AppearanceMode::Dark);
}

TEST(AppearanceControllerTest, WithoutAStoreTheModeLastsInMemory) {
    AppearanceController controller;
    awaitTask(controller.setMode(AppearanceMode::Dark));

    // Reads back what setMode() wrote, so a fallback store that dropped writes would give System
    // here.
    awaitTask(controller.load());

    EXPECT_EQ(controller.mode(), AppearanceMode::Dark);
}

} // namespace
} // namespace tarvelo::app_core
