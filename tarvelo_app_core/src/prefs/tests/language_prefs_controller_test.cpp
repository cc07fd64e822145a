/*
 * Checks that the language preferences controller loads, compares, notifies and saves as its
 * setters promise, mostly against a fake store that can fail or wait at a gate. The setters hand
 * back no task, so a test that cares how a write ended drains events first. The fake notes each
 * write on entry and stores it on success, which lets order and outcome be checked apart. The last
 * tests cover a controller destroyed with work pending and one built without a store.
 */
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tarvelo_app_core/src/prefs/tests/fake_preference_stores.h"
#include "tests/support/async_wait.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvelo::app_core {

// Failures print preferences as "learning/explanation/follows".
void PrintTo(const LanguagePrefs& prefs, std::ostream* out) {
    *out << prefs.learningLanguage.toStdString() << '/' << prefs.explanationLanguage.toStdString()
         << '/' << (prefs.explanationFollowsLearning ? "follows" : "chosen");
}

namespace {

using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;
using testing::FakeLanguagePrefsStore;

// Learning "en", explanation "en", following.
const LanguagePrefs kDefaults;
// Differs from the defaults in all three fields, so a field that is lost or left at its default
// shows up.
const LanguagePrefs kJapaneseInFrench{QStringLiteral("ja"), QStringLiteral("fr"), false};

TEST(LanguagePrefsControllerTest, LoadTakesTheStoredPrefsAndNotifiesOnce) {
    auto store = std::make_shared<FakeLanguagePrefsStore>(kJapaneseInFrench);
    LanguagePrefsController controller(store);
    int changed = 0;
    QObject::connect(&controller, &LanguagePrefsController::changed, [&] { ++changed; });
    EXPECT_EQ(controller.prefs(), kDefaults);

    awaitTask(controller.load());

    EXPECT_EQ(controller.prefs(), kJapaneseInFrench);
    EXPECT_EQ(changed, 1);
    // load() sets the value directly instead of going through update(), so what was just read is
    // not written back.
    EXPECT_TRUE(store->writes.isEmpty());
}

TEST(LanguagePrefsControllerTest, FailingReadGivesTheDefaultsAndStillNotifiesOnce) {
    auto store = std::make_shared<FakeLanguagePrefsStore>(kJapaneseInFrench);
    store->failRead = true;
    LanguagePrefsController controller(store);
    int changed = 0;
    QObject::connect(&controller, &LanguagePrefsController::changed, [&] { ++changed; });

    awaitTask(controller.load());

    EXPECT_EQ(controller.prefs(), kDefaults);
    // The defaults follow the learning language, which is "en"; the stored "fr" must not show
    // through.
    EXPECT_EQ(controller.effectiveExplanationLanguage(), QStringLiteral("en"));
    EXPECT_EQ(changed, 1);
}

TEST(LanguagePrefsControllerTest, SettersNotifyAndWriteOnlyWhenTheValueChanges) {
    // Holds "fr" as the chosen language although it is not in effect, so the cases can tell
    // whether a setter preserves it.
    const LanguagePrefs germanFollowing{QStringLiteral("de"), QStringLiteral("fr"), true};
    struct Case {
        const char* name;
        LanguagePrefs start;
        std::function<void(LanguagePrefsController&)> act;
        LanguagePrefs expected;
    };
    // Where the expected value equals the start, the setter must neither notify nor write.
    // Choosing "fr" when "fr" is already stored still counts as a change if the preferences were
    // following, because the flag turns false.
    const Case cases[] = {
        {"learning language unchanged", germanFollowing,
         [](auto& c) { c.setLearningLanguage(QStringLiteral("de")); }, germanFollowing},
        {"learning language changed",
         germanFollowing,
         [](auto& c) { c.setLearningLanguage(QStringLiteral("es")); },
         {QStringLiteral("es"), QStringLiteral("fr"), true}},
        {"same explanation language still stops following",
         germanFollowing,
         [](auto& c) { c.setExplanationLanguage(QStringLiteral("fr")); },
         {QStringLiteral("de"), QStringLiteral("fr"), false}},
        {"same explanation language when not following", kJapaneseInFrench,
         [](auto& c) { c.setExplanationLanguage(QStringLiteral("fr")); }, kJapaneseInFrench},
        {"following again keeps the chosen explanation language",
         kJapaneseInFrench,
         [](auto& c) { c.setExplanationFollowsLearning(); },
         {QStringLiteral("ja"), QStringLiteral("fr"), true}},
        {"following when already following", germanFollowing,
         [](auto& c) { c.setExplanationFollowsLearning(); }, germanFollowing},
        {"all three replaced", germanFollowing, [&](auto& c) { c.setAll(kJapaneseInFrench); },
         kJapaneseInFrench},
        {"all three equal", germanFollowing, [&](auto& c) { c.setAll(germanFollowing); },
         germanFollowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<FakeLanguagePrefsStore>(c.start);
        LanguagePrefsController controller(store);
        // Brings the controller to the start value before the listener is connected, so the signal
        // from load() is not counted.
        awaitTask(controller.load());
        int changed = 0;
        QObject::connect(&controller, &LanguagePrefsController::changed, [&] { ++changed; });

        c.act(controller);

        EXPECT_EQ(controller.prefs(), c.expected);
        // One comparison yields both expectations. From de/fr/following to de/fr/chosen only the
        // flag differs, which is enough for one signal and one write.
        const bool differs = !(c.expected == c.start);
        EXPECT_EQ(changed, differs ? 1 : 0);
        EXPECT_EQ(store->writes,
                  differs ? QList<LanguagePrefs>{c.expected} : QList<LanguagePrefs>{});
        drainEvents();
        // Holds for unchanged cases too, since the store began with the start value.
        EXPECT_EQ(store->stored, c.expected);
    }
}

TEST(LanguagePrefsControllerTest, EffectiveExplanationLanguageFollowsUntilOneIsChosen) {
    LanguagePrefsController controller(std::make_shared<FakeLanguagePrefsStore>());
    controller.setLearningLanguage(QStringLiteral("de"));
    EXPECT_EQ(controller.effectiveExplanationLanguage(), QStringLiteral("de"));
    controller.setLearningLanguage(QStringLiteral("es"));
    EXPECT_EQ(controller.effectiveExplanationLanguage(), QStringLiteral("es"));

    // Choosing "ja" also ends following, so the switch to "ko" below changes the learning language
    // alone.
    controller.setExplanationLanguage(QStringLiteral("ja"));
    controller.setLearningLanguage(QStringLiteral("ko"));
    EXPECT_EQ(controller.effectiveExplanationLanguage(), QStringLiteral("ja"));

    // The learning language is "ko" by now, so following again gives "ko" and not the chosen "ja".
    controller.setExplanationFollowsLearning();
    EXPECT_EQ(controller.effectiveExplanationLanguage(), QStringLiteral("ko"));
}

TEST(LanguagePrefsControllerTest, FailedWriteKeepsTheNewValue) {
    auto store = std::make_shared<FakeLanguagePrefsStore>();
    store->failWrite = true;
    LanguagePrefsController controller(store);

    controller.setLearningLanguage(QStringLiteral("fr"));
    drainEvents();

    EXPECT_EQ(controller.prefs().learningLanguage, QStringLiteral("fr"));
    // The attempt is noted before the fake throws, so it counts even though nothing was stored.
    EXPECT_EQ(store->writes.size(), 1);
    EXPECT_EQ(store->stored, kDefaults);
}

TEST(LanguagePrefsControllerTest, ChangeMadeByAListenerIsWrittenLast) {
    auto store = std::make_shared<FakeLanguagePrefsStore>();
    auto& gate = store->hold();
    LanguagePrefsController controller(store);
    // Answers "fr" only; the nested change to "de" emits changed() again, and this condition stops
    // it there.
    QObject::connect(&controller, &LanguagePrefsController::changed, &controller, [&] {
        if (controller.prefs().learningLanguage == QStringLiteral("fr"))
            controller.setLearningLanguage(QStringLiteral("de"));
    });

    // Setting "fr" starts the first write and then emits; the listener sets "de", which starts the
    // second write before this call returns. Both wait at the gate.
    controller.setLearningLanguage(QStringLiteral("fr"));

    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(store->writes.size(), 2);
    EXPECT_EQ(store->writes[0].learningLanguage, QStringLiteral("fr"));
    EXPECT_EQ(store->writes[1].learningLanguage, QStringLiteral("de"));
    EXPECT_EQ(controller.prefs().learningLanguage, QStringLiteral("de"));
    gate.open();
    drainEvents();
    EXPECT_EQ(store->stored.learningLanguage, QStringLiteral("de"));
}

TEST(LanguagePrefsControllerTest, WriteStillRunningWhenTheControllerGoesAwayFinishes) {
    auto store = std::make_shared<FakeLanguagePrefsStore>();
    auto& gate = store->hold();
    auto controller = std::make_unique<LanguagePrefsController>(store);
    controller->setExplanationLanguage(QStringLiteral("ja"));
    // The pending write has its own share of the store and its own copy of the preferences, so it
    // needs nothing from the controller.
    controller.reset();

    gate.open();
    drainEvents();

    // Only the explanation language was set, so "en" is still the default learning language and
    // the flag is false.
    EXPECT_EQ(store->stored, (LanguagePrefs{QStringLiteral("en"), QStringLiteral("ja"), false}));
}

TEST(LanguagePrefsControllerTest, LoadEndingAfterTheControllerWentAwayTouchesNothing) {
    auto store = std::make_shared<FakeLanguagePrefsStore>(kJapaneseInFrench);
    auto& gate = store->hold();
    auto controller = std::make_unique<LanguagePrefsController>(store);
    QCoro::Task<void> loading = controller->load();
    controller.reset();

    // Opens the gate from the event loop, so the read is still pending when the wait begins and
    // resumes with the controller long gone.
    QTimer::singleShot(0, &gate, &testing::Gate::open);
    EXPECT_TRUE(awaitTask(std::move(loading)));
}

TEST(LanguagePrefsControllerTest, WithoutAStoreThePrefsLastInMemory) {
    LanguagePrefsController controller;
    controller.setAll(kJapaneseInFrench);
    drainEvents();

    awaitTask(controller.load());
    // The second load guards against a read that moves the value out of the in-memory store: the
    // first would look right and this one would come back changed.
    awaitTask(controller.load());

    EXPECT_EQ(controller.prefs(), kJapaneseInFrench);
}

} // namespace
} // namespace tarvelo::app_core
