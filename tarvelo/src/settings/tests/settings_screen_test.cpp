/*
 * Drives the real settings page and its dialogs through widget clicks, key events and
 * accessibility calls, and checks the result in the widgets, in the controllers and in the
 * requests an in-process fake backend recorded. A test usually signs in with a seeded token, opens
 * the page, acts, then waits for the account or the widgets to catch up, because a change travels
 * to the backend and back asynchronously. Signing in has to come before opening where a test wants
 * the signed-in page from the start, and opening clears the request log, so later checks count
 * only what the test itself caused. The application palette is shared by the whole process, so
 * tests that turn it dark turn it light again at the end.
 */
#include "capture_native/protocol/channel_map_reader.h"
#include "platform/url_opener/fake_url_opener.h"
#include "tarvelo/src/settings/delete_account_dialog.h"
#include "tarvelo/src/settings/select_box.h"
#include "tarvelo/src/settings/settings_screen.h"
#include "tarvelo/src/settings/time_picker_dialog.h"
#include "tarvelo/src/shortcut_route/shortcut_route_note.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/design/appearance_control.h"
#include "tarvelo_app_core/src/design/palette.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/label_checks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tarvelo::app_core::AppearanceController;
using tarvelo::app_core::AppearanceMode;
using tarvelo::app_core::LanguagePrefsController;
using tarvelo::app_core::auth::AuthController;
using tarvelo::app_core::auth::MemorySessionStore;
using tarvelo::app_core::design::OnboardingPalette;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::platform::FakeUrlOpener;
using tarvelo::settings::DeleteAccountDialog;
using tarvelo::settings::SelectBox;
using tarvelo::settings::SettingsScreen;
using tarvelo::settings::TimePickerDialog;
using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// The first account keeps its time as "7:5", without leading zeros, so tests can tell text shown
// as stored from text the page writes itself, such as "07:30". The second has a null email, which
// makes the page fall back on the provider.
constexpr const char* kSeed = R"({
  "accounts": [
    {"id": "u1", "email": "ada@example.test", "provider": "email", "token": "t1",
     "account": {"reminder_enabled": false, "reminder_time": "7:5"}},
    {"id": "u2", "provider": "apple", "token": "t2", "account": {"email": null}}]})";

// Sends press and release straight to the widget, so each handler has run when this returns.
// Nothing here goes through the window system, so the click does not move the keyboard focus;
// tests that depend on focus set it first.
void click(QWidget* target) {
    // A failed ASSERT leaves only this function. The calling test is marked as failed but carries
    // on with its next line.
    ASSERT_NE(target, nullptr);
    const QPointF at = QRectF(target->rect()).center();
    // The release below carries Qt::NoButton as the buttons still held, while the press carries
    // the left one, which is how Qt describes a single-button click.
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The real sign-in controller over the fake backend, in-memory preference controllers and the
// real modal host over a window.
class SettingsScreenTest : public ::testing::Test {
protected:
    // The order matters: the accounts are seeded before anything can ask for them, the client
    // needs the backend's URL, and the controller is built on the client and the session store.
    SettingsScreenTest() {
        backend.seed(Json::parse(kSeed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        auth = std::make_unique<AuthController>(
            AuthController::Dependencies{.api = *api, .sessionStore = store});
    }
    // The page goes first, while the rest of the fixture is still alive. Left to member order,
    // closes and loadShortcutRoute, which are declared after screen, would be gone before it, and
    // its onClose callback writes to closes.
    ~SettingsScreenTest() override { screen.reset(); }

    // Puts the token where an earlier run would have left it and lets the controller restore from
    // there, so no sign-in form is involved. The token must be one from kSeed, "t1" or "t2", or
    // the assertion fails.
    void signInAs(const char* token) {
        store.setStored(QString::fromLatin1(token));
        awaitTask(auth->restore());
        ASSERT_TRUE(auth->signedIn());
    }

    // Builds the page from the fixture's present state, so a replaced api or auth, or a
    // loadShortcutRoute, must be in place before the call. It may be called again in one test: the
    // new page is built first, then the assignment destroys the old one.
    void open() {
        window.resize(720, 900);
        window.show();
        screen = std::make_unique<SettingsScreen>(
            SettingsScreen::Dependencies{
                .auth = *auth,
                .api = *api,
                .appearance = appearance,
                .languagePrefs = languagePrefs,
                .urlOpener = opener,
                .modals = *modals,
                .hasScreenRecordingPermission = []() -> QCoro::Task<bool> { co_return true; },
                .openScreenRecordingSettings = []() -> QCoro::Task<void> { co_return; },
                .loadShortcutRoute = loadShortcutRoute,
                .siteUrl = QUrl(QStringLiteral("https://tarvelo.example")),
                .onClose = [this] { ++closes; },
                .versionLookup =
                    [] {
                        return tarvelo::app_core::AppVersionInfo{"2.1.0", {}};
                    },
            },
            &window);
        screen->resize(720, 900);
        screen->show();
        // The version arrives some time after the page is built. Waiting for it and draining
        // events gets the opening work out of the way before the test acts.
        waitUntil([this] { return screen->versionLabel().has_value(); });
        drainEvents();
        // Forgets the requests made by signing in and opening, so patches() and deletions() start
        // from zero.
        backend.clearRequests();
    }

    // Opened in a window too short for the whole page, which holds the keyboard.
    void openShortAndActive() {
        // The page is opened at 900 high and then cut to 400, which leaves it something to scroll.
        // The window must be active because QApplication::focusWidget() returns null while no
        // window of the application is. Callers wrap this in ASSERT_NO_FATAL_FAILURE, since a
        // failed ASSERT in here would not stop them.
        open();
        window.resize(720, 400);
        screen->resize(720, 400);
        window.activateWindow();
        ASSERT_TRUE(waitUntil([this] { return window.isActiveWindow(); }));
    }

    // Both let what was just built be laid out first, so a click lands inside the widget.
    QWidget* modal() const { return modals->topDialog(); }
    // Searches the whole tree below the page by object name and by type, so the result is null
    // both when the name is absent and when the widget is not a T. Tests use that null to show
    // that a control is not on the page.
    template <typename T = QWidget> T* named(const QString& name) const {
        drainEvents();
        return screen->findChild<T*>(name);
    }
    // Finds a button by its exact text, skipping those hidden below root, so a control left over
    // in a hidden section does not match. Without a match it returns null, which click() turns
    // into a test failure.
    QAbstractButton* button(QWidget* root, const QString& text) const {
        drainEvents();
        for (auto* candidate : root->findChildren<QAbstractButton*>()) {
            if (candidate->isVisibleTo(root) && candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }
    // A label counts if either its text or its accessible name is exactly the wanted string.
    // Unlike named() and button(), this does not drain events, so callers wait or drain first when
    // the text depends on a change just made.
    bool showsText(QWidget* root, const QString& text) const {
        for (auto* label : root->findChildren<QLabel*>()) {
            if (label->isVisibleTo(root) &&
                (label->text() == text || label->accessibleName() == text))
                return true;
        }
        return false;
    }
    // Gathers the texts of the visible save markers. An empty list means that no change is shown
    // as refused or queued.
    QStringList pills() const {
        QStringList shown;
        for (auto* label : screen->findChildren<QLabel*>(QStringLiteral("savePill"))) {
            if (label->isVisibleTo(screen.get()))
                shown << label->text();
        }
        return shown;
    }
    // Each PATCH /account body the backend got.
    QStringList patches() const {
        // Bodies are kept as raw JSON text, so a comparison fails on an extra field as well as on
        // a wrong value. That is how tests show that a change sends its own field and nothing
        // else.
        QStringList bodies;
        for (const auto& request : backend.requestsTo("PATCH", "/account"))
            bodies << QString::fromStdString(request.body);
        return bodies;
    }
    // Waits for the controller's running operation to end, then drains events so the widgets have
    // taken in the outcome before a test looks at them.
    void settle() {
        waitUntil([this] { return !auth->busy(); });
        drainEvents();
    }

    // Members are destroyed in reverse order, so the backend outlives the client and the client
    // outlives the controller built on it. Keep that order when adding a member that depends on
    // another.
    FakeBackend backend;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
    MemorySessionStore store;
    std::unique_ptr<AuthController> auth;
    AppearanceController appearance;
    LanguagePrefsController languagePrefs;
    FakeUrlOpener opener;
    QWidget window;
    // The initialiser takes the address of window, so window must stay declared above it. Being
    // declared later also means the host is destroyed before the window it covers.
    std::unique_ptr<tarvelo::ModalHost> modals = std::make_unique<tarvelo::ModalHost>(&window);
    std::unique_ptr<SettingsScreen> screen;
    // Counts the calls of the page's onClose callback. In these tests closing only raises this
    // number; the page itself stays, so it can be closed again.
    int closes = 0;
    // Empty unless a test assigns it, and open() is where it is read, so assigning it afterwards
    // has no effect on a page already open.
    std::function<QCoro::Task<tarvelo::settings::ShortcutRoute>()> loadShortcutRoute;
};

const QString kNoBackend = QStringLiteral("Tarvelo’s backend couldn’t start: port taken");

// The co_return is never reached, but it makes this function a coroutine. Without it the exception
// would leave the plain call; as it is, the exception is kept in the task and appears where the
// task is awaited.
QCoro::Task<QString> noBackend() {
    throw tarvelo::api::BackendUnavailable(kNoBackend);
    co_return QString();
}

// Without a backend to ask, the account card says why above the sign-in it still offers.
TEST_F(SettingsScreenTest, NoBackendIsOneMessageOnTheAccountCard) {
    // The fixture's client and controller are both replaced before open(), which hands them to the
    // page. The new client has no working URL source: asking noBackend for one ends in the
    // exception.
    api = std::make_unique<tarvelo::api::TarveloApi>(nullptr, noBackend);
    auth = std::make_unique<AuthController>(
        AuthController::Dependencies{.api = *api, .sessionStore = store});
    open();
    // The message appears only after an attempt to reach the backend has failed, so it is waited
    // for rather than checked at once.
    EXPECT_TRUE(waitUntil([&] { return showsText(screen.get(), kNoBackend); }));
    EXPECT_NE(button(screen.get(), QStringLiteral("Continue with email")), nullptr);
}

TEST_F(SettingsScreenTest, LanguageBoxesReadAsDropDownsNamedByTheirRowsWithTheirValue) {
    open();
    struct Case {
        const char* object;
        const char* name;
    };
    for (const Case& c : {Case{"learningLanguage", "Current learning language"},
                          Case{"explanationLanguage", "Explanation language"}}) {
        SCOPED_TRACE(c.object);
        auto* box = named<SelectBox>(QString::fromLatin1(c.object));
        ASSERT_TRUE(box);
        // This is the view a screen reader gets. The name has to come from the row's title and the
        // value from the box's present label, so a reader hears both what the box is for and what
        // is chosen.
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(box);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->role(), QAccessible::ComboBox);
        EXPECT_EQ(said->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(said->text(QAccessible::Value), box->label());
    }
    named<SelectBox>(QStringLiteral("explanationLanguage"))->pick(QStringLiteral("fr"));
    // The box and its accessible interface are fetched anew after the choice, so the check reads
    // the value as it stands now and does not depend on the earlier widget still being there.
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(
        named<SelectBox>(QStringLiteral("explanationLanguage")));
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text(QAccessible::Value), QStringLiteral("Français"));
}

TEST_F(SettingsScreenTest, SignedOutLanguageChoicesStayLocal) {
    open();
    named<SelectBox>(QStringLiteral("learningLanguage"))->pick(QStringLiteral("de"));
    named<SelectBox>(QStringLiteral("explanationLanguage"))->pick(QStringLiteral("fr"));
    drainEvents();
    EXPECT_EQ(languagePrefs.prefs().learningLanguage, "de");
    // Choosing a language of its own for explanations ends following: learning is "de",
    // explanation is "fr", and the flag turns false.
    EXPECT_FALSE(languagePrefs.prefs().explanationFollowsLearning);
    EXPECT_EQ(named<SelectBox>(QStringLiteral("explanationLanguage"))->label(), "Français");

    // This entry is a choice but not a language: it sets the flag back to true, and the box then
    // shows "Same as learning" rather than a language name.
    named<SelectBox>(QStringLiteral("explanationLanguage"))->pick("__follow_learning__");
    drainEvents();
    EXPECT_TRUE(languagePrefs.prefs().explanationFollowsLearning);
    EXPECT_EQ(named<SelectBox>(QStringLiteral("explanationLanguage"))->label(), "Same as learning");
    EXPECT_TRUE(pills().isEmpty());
    // Signed out, there is no account to write to, so neither a save marker nor a request may come
    // from the three choices above.
    EXPECT_TRUE(patches().isEmpty());
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("You’re signed out.") +
                                            QStringLiteral(" Sync and review are paused. Anything "
                                                           "you capture now stays on this computer "
                                                           "— after you sign in, you can sync it "
                                                           "to your account whenever you like.")));
    // The reminder belongs to an account, so a signed-out page does not build the switch at all,
    // rather than showing it disabled.
    EXPECT_EQ(named(QStringLiteral("reminderToggle")), nullptr);
}

// Scrolled down to the account section of a short window, the reader chooses e-mail and
// types; the page stays put and the keys stay in the field, also across a rebuild.
TEST_F(SettingsScreenTest, SigningInByEmailKeepsThePageAndTheFocusInTheField) {
    ASSERT_NO_FATAL_FAILURE(openShortAndActive());
    auto* scroll = screen->findChild<QScrollArea*>();
    QAbstractButton* email = button(screen.get(), QStringLiteral("Continue with email"));
    ASSERT_NE(email, nullptr);
    scroll->ensureWidgetVisible(email);
    drainEvents();
    const int scrolled = scroll->verticalScrollBar()->value();
    // If the page were still at the top, the later checks that it stayed put would prove nothing,
    // since a jump to the top would also give 0.
    ASSERT_GT(scrolled, 0);

    // As a press from the window system would, the press gives the button the focus.
    email->setFocus(Qt::MouseFocusReason);
    click(email);
    drainEvents();
    // The click replaces the button with a field, and the focus has to pass to that field by
    // itself. The cast gives null if the focus is elsewhere or nowhere.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("you@example.com"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);

    // The theme rebuilds the page under the field.
    appearance.setMode(AppearanceMode::Dark);
    drainEvents();
    // Compares pointers: the very same field must keep the focus. A new field with the same look
    // would have lost the typed text and the cursor.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
}

TEST_F(SettingsScreenTest, SignedInChangesReachTheAccountOneFieldEach) {
    signInAs("t1");
    open();
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("ada@example.test")));
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("Signed in with Email · synced across "
                                                       "your devices")));
    named<SelectBox>(QStringLiteral("explanationLanguage"))->pick(QStringLiteral("de"));
    // The account changes only once the backend has answered, so after this wait the request has
    // certainly been recorded and patches() can be read.
    ASSERT_TRUE(waitUntil([this] { return auth->account()->explanationLanguage == "de"; }));
    EXPECT_EQ(patches(), QStringList{R"({"explanation_language":"de"})"});

    click(named<QAbstractButton>(QStringLiteral("reminderToggle")));
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderEnabled; }));
    drainEvents();
    EXPECT_TRUE(named<QAbstractButton>(QStringLiteral("reminderTime"))->isEnabled());
    // Calls the page directly with a time, leaving the dialog aside. The time is sent with two
    // digits each, so 7:30 goes out as "07:30".
    screen->pickReminderTime(QTime(7, 30));
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderTime == "07:30"; }));
    // Skips the first body, the language change already checked above, and leaves the two reminder
    // changes in the order they were made.
    EXPECT_EQ(patches().mid(1),
              (QStringList{R"({"reminder_enabled":true})", R"({"reminder_time":"07:30"})"}));
    EXPECT_TRUE(pills().isEmpty());
}

TEST_F(SettingsScreenTest, TheReminderSwitchIsANamedCheckBoxWhoseActionTurnsRemindersOn) {
    signInAs("t1");
    open();
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(
        named<QAbstractButton>(QStringLiteral("reminderToggle")));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("Daily review reminder"));
    EXPECT_FALSE(toggle->state().checked);
    ASSERT_NE(toggle->actionInterface(), nullptr);

    // Triggers the switch as assistive technology would, without a mouse event. It must lead to
    // the same single-field request as a click.
    toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderEnabled; }));
    EXPECT_EQ(patches(), QStringList{R"({"reminder_enabled":true})"});
}

// A change redraws only what it changed: the switch the reader tapped is the one that
// slides, and the other sections keep their controls.
TEST_F(SettingsScreenTest, AChangeUpdatesItsRowsInPlaceAndTheSwitchSlides) {
    signInAs("t1");
    open();
    // A QPointer turns null when its widget is deleted, so the checks after the click can notice a
    // rebuilt section instead of reading a dangling pointer.
    const QPointer<QAbstractButton> toggle =
        named<QAbstractButton>(QStringLiteral("reminderToggle"));
    const QPointer<SelectBox> learning = named<SelectBox>(QStringLiteral("learningLanguage"));
    const QPointer<QAbstractButton> removal =
        named<QAbstractButton>(QStringLiteral("deleteAccount"));
    ASSERT_TRUE(toggle && learning && removal);
    // In view, as under the reader's pointer: only a painted switch moves its knob.
    screen->findChild<QScrollArea*>()->ensureWidgetVisible(toggle);
    drainEvents();
    auto* slide = toggle->findChild<QVariantAnimation*>();
    ASSERT_NE(slide, nullptr);
    bool slid = false;
    // Scoped to this test: the animation reports once more as the fixture destroys it.
    QObject watch;
    // The state is recorded as it changes, because a short slide could start and finish between
    // two looks at it. Passing watch as the context ends the connection when watch goes out of
    // scope, and watch goes before slid, which the callback writes to.
    QObject::connect(slide, &QVariantAnimation::stateChanged, &watch,
                     [&](QAbstractAnimation::State state) {
                         slid = slid || state == QAbstractAnimation::Running;
                     });

    click(toggle);
    drainEvents();
    ASSERT_FALSE(toggle.isNull()) << "the switch was replaced, so it cannot slide";
    // The lookup by name has to lead back to the same object. This would catch a second switch
    // built beside the old one, which the null check alone would miss.
    EXPECT_EQ(named<QAbstractButton>(QStringLiteral("reminderToggle")), toggle.data());
    // Checked before waiting for the account, so the switch has to show the reader's choice at
    // once and not only after the backend's answer.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(waitUntil([&] { return slid; })) << "the knob jumped";
    EXPECT_EQ(named<SelectBox>(QStringLiteral("learningLanguage")), learning.data());
    EXPECT_EQ(named<QAbstractButton>(QStringLiteral("deleteAccount")), removal.data());
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderEnabled; }));
    drainEvents();
    EXPECT_TRUE(named<QAbstractButton>(QStringLiteral("reminderTime"))->isEnabled());
}

// Signing in from the account section of a short window leaves the page where it was.
TEST_F(SettingsScreenTest, SigningInKeepsTheScrollPosition) {
    ASSERT_NO_FATAL_FAILURE(openShortAndActive());
    auto* scroll = screen->findChild<QScrollArea*>();
    QAbstractButton* email = button(screen.get(), QStringLiteral("Continue with email"));
    ASSERT_NE(email, nullptr);
    email->setFocus(Qt::MouseFocusReason);
    click(email);
    drainEvents();
    auto* address = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(address, nullptr);
    address->setText(QStringLiteral("ada@example.test"));
    click(button(screen.get(), QStringLiteral("Send code")));
    // Sending the code is a request of its own. The code field is looked for only after the
    // controller has finished with it.
    ASSERT_TRUE(waitUntil([this] { return !auth->busy(); }));
    drainEvents();
    QLineEdit* code = nullptr;
    // The line edits are told apart by their placeholder, since the address field may still exist,
    // hidden, next to the one for the code.
    for (auto* field : screen->findChildren<QLineEdit*>())
        if (field->isVisibleTo(screen.get()) &&
            field->placeholderText() == QStringLiteral("6-digit code"))
            code = field;
    ASSERT_NE(code, nullptr);
    scroll->ensureWidgetVisible(code);
    code->setFocus(Qt::MouseFocusReason);
    drainEvents();
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Not even for a moment: a page rebuilt under the reader flashes its top first.
    QList<int> passed;
    // Connected only after the page has been scrolled to the code field, so that movement is not
    // recorded. From here on a single entry means that the page moved, even if it came back to the
    // same place.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged,
                     [&](int value) { passed << value; });

    // Verifies through the controller instead of typing and clicking, so nothing but the change to
    // signed in can disturb the scroll position.
    awaitTask(auth->verifyEmail(QStringLiteral("123456")));
    settle();
    ASSERT_TRUE(auth->signedIn());
    // The switch exists only for a signed-in account, so finding it proves that the account
    // section was redrawn and that the unchanged position below means something.
    ASSERT_NE(named(QStringLiteral("reminderToggle")), nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(passed, QList<int>{}) << "the page moved on its way";
}

TEST_F(SettingsScreenTest, ARefusedChangeShowsNotSavedAndRetrySendsItAgain) {
    signInAs("t1");
    open();
    // Refuses exactly one request, so the first attempt fails and the retry gets through without
    // any further setup.
    backend.failRoute("PATCH", "/account", RouteFailure::answer(500).times(1));
    named<SelectBox>(QStringLiteral("learningLanguage"))->pick(QStringLiteral("it"));
    ASSERT_TRUE(waitUntil([this] { return pills() == QStringList{"Not saved"}; }));
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("Couldn’t save that change. Your choice "
                                                       "is kept while Settings is open — retry "
                                                       "now, or change it again.")));
    // The box shows the reader's choice although the account still holds the old language. The
    // retry depends on this kept value.
    EXPECT_EQ(named<SelectBox>(QStringLiteral("learningLanguage"))->label(), "Italiano");

    click(button(screen.get(), QStringLiteral("Retry now")));
    ASSERT_TRUE(waitUntil([this] { return auth->account()->learningLanguage == "it"; }));
    drainEvents();
    EXPECT_TRUE(pills().isEmpty());
    // Two equal bodies, the refused one and the retry: the second attempt repeats the pending
    // field and adds nothing to it.
    EXPECT_EQ(patches(),
              (QStringList{R"({"learning_language":"it"})", R"({"learning_language":"it"})"}));
    EXPECT_EQ(auth->account()->learningLanguage, QStringLiteral("it"));
}

TEST_F(SettingsScreenTest, AnUndeliveredChangeIsQueuedAndA401SignsOut) {
    signInAs("t1");
    open();
    // Qt sends a request again once when the connection drops unanswered.
    backend.failRoute("PATCH", "/account", RouteFailure::dropConnection().times(2));
    click(named<QAbstractButton>(QStringLiteral("reminderToggle")));
    ASSERT_TRUE(waitUntil([this] { return pills() == QStringList{"Queued"}; }));
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("You’re offline — this change is queued. "
                                                       "It’s sent when you retry now or change "
                                                       "it again while Settings is open.")));

    // The two dropped connections are used up by now, so the retry meets this answer. A 401 is
    // handled as the end of the session, not as another change to keep for later.
    backend.failRoute("PATCH", "/account", RouteFailure::answer(401).times(1));
    click(button(screen.get(), QStringLiteral("Retry now")));
    ASSERT_TRUE(waitUntil([this] { return !auth->signedIn(); }));
    drainEvents();
    EXPECT_TRUE(pills().isEmpty()) << "nothing of the signed-out account stays";
    EXPECT_EQ(named(QStringLiteral("reminderToggle")), nullptr);
}

TEST_F(SettingsScreenTest, RemindersOffShowTheStoredTimeDimmedAndThePickerOpensWhereItWas) {
    signInAs("t1");
    open();
    auto* time = named<QAbstractButton>(QStringLiteral("reminderTime"));
    // The time is shown exactly as stored, "7:5", without being rewritten as "07:05". It stays
    // visible while reminders are off, but cannot be pressed.
    EXPECT_EQ(time->text(), "7:5");
    EXPECT_FALSE(time->isEnabled());

    click(named<QAbstractButton>(QStringLiteral("reminderToggle")));
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderEnabled; }));
    drainEvents();
    click(named<QAbstractButton>(QStringLiteral("reminderTime")));
    auto* picker = qobject_cast<TimePickerDialog*>(modal());
    ASSERT_NE(picker, nullptr);
    // The stored text needs no leading zeros to be understood: "7:5" opens the picker at five past
    // seven.
    EXPECT_EQ(picker->time(), QTime(7, 5));
    // The hours are selected: the time is typed straight away.
    window.activateWindow();
    ASSERT_TRUE(waitUntil([this] { return window.isActiveWindow(); }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Qt's digit keys are consecutive, so '6' becomes Key_0 + 6, which is Key_6. The focus is
    // asked for again at every digit, as it may move from the hours to the minutes on the way:
    // "06" gives the hours and "45" the minutes.
    for (const QChar digit : QStringLiteral("0645")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier,
                        QString(digit));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    EXPECT_EQ(picker->time(), QTime(6, 45));
    picker->accept();
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderTime == "06:45"; }));
    EXPECT_EQ(modal(), nullptr);
}

// The page dimmed behind a dialog does not show through it: its margin is the card's colour.
TEST_F(SettingsScreenTest, TheTimePickerAndTheDeleteDialogStandOnTheirOwnCard) {
    signInAs("t1");
    open();
    // The time button is disabled while reminders are off, and a click on it would open nothing,
    // so they are switched on first.
    click(named<QAbstractButton>(QStringLiteral("reminderToggle")));
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderEnabled; }));
    const QColor card = tarvelo::app_core::design::OnboardingPalette::of(screen->palette()).card;
    for (const char* opener : {"reminderTime", "deleteAccount"}) {
        SCOPED_TRACE(opener);
        click(named<QAbstractButton>(QString::fromLatin1(opener)));
        QWidget* dialog = modal();
        ASSERT_NE(dialog, nullptr);
        drainEvents();
        // A point 10 pixels in from the dialog's left edge and halfway down, in the margin beside
        // the contents. It is mapped to the window because the picture is taken of the whole
        // window, dimmed page included; a see-through margin would give another colour there.
        const QPoint margin = dialog->mapTo(&window, QPoint(10, dialog->height() / 2));
        EXPECT_EQ(window.grab().toImage().pixelColor(margin).name().toStdString(),
                  card.name().toStdString());
        // Closes the dialog so that modal() returns the next one, not this one, in the following
        // round.
        modals->cancel();
        drainEvents();
    }
}

// Sets the application palette light or dark and waits for the screens' colours to follow.
void useTheme(bool dark) {
    // Only the window colour is changed, to a dark or a light grey, and the rest of the
    // application palette stays as it was. The screens' own palette follows a little later, so the
    // function waits until its background is the expected one; callers can then compare colours
    // straight away.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xef, 0xef, 0xef));
    QApplication::setPalette(palette);
    const QColor ground =
        (dark ? OnboardingPalette::dark() : OnboardingPalette::light()).background;
    ASSERT_TRUE(
        waitUntil([&] { return tarvelo::PaletteWatch::live().palette().background == ground; }));
    drainEvents();
}

TEST_F(SettingsScreenTest, EveryTextReadsOnItsGroundInBothThemes) {
    const auto lowContrast = [this] {
        // The page scrolled through, so every label is drawn once.
        QStringList low;
        auto* scroll = screen->findChild<QScrollArea*>();
        // Moves on by half a viewport, so a label cut by one view's edge is whole in another. With
        // a 900-pixel viewport and a maximum of 1000, top runs 0, 450, 900, 1350; the scroll bar
        // limits the last to 1000, so the bottom is seen before the loop ends. A page that needs
        // no scrolling gets one pass.
        for (int top = 0;; top += scroll->viewport()->height() / 2) {
            scroll->verticalScrollBar()->setValue(top);
            drainEvents();
            low << tarvelo::testing::lowContrastLabels(window);
            for (const QString& cut : tarvelo::testing::clippedLabels(window))
                low << QStringLiteral("cut: ") + cut;
            if (top >= scroll->verticalScrollBar()->maximum())
                break;
        }
        // Overlapping views report the same label more than once. What remains is joined into one
        // string, so an empty string means success and a failure lists the labels concerned.
        low.removeDuplicates();
        return low.join(QLatin1Char('\n')).toStdString();
    };
    // Signed out comes first because nothing in the loop signs out again: once signInAs has run,
    // the controller stays signed in for the rest of the test.
    for (const bool signedIn : {false, true}) {
        if (signedIn)
            signInAs("t1");
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(signedIn ? "signed in" : "signed out", dark ? "dark" : "light")
                             .toStdString());
            useTheme(dark);
            open();
            if (signedIn) {
                // A refused change brings the marker and the explanation onto the page, so their
                // colours are checked too. The refusal is used up by one request and has to be set
                // again for each theme.
                backend.failRoute("PATCH", "/account", RouteFailure::answer(500).times(1));
                named<SelectBox>(QStringLiteral("learningLanguage"))->pick(QStringLiteral("it"));
                ASSERT_TRUE(waitUntil([this] { return pills() == QStringList{"Not saved"}; }));
            }
            EXPECT_EQ(lowContrast(), "");
            // Removes the page before the theme changes, so the next one is built in its theme
            // from the start. Changing under an open page is left to other tests.
            screen.reset();
        }
    }
    useTheme(false);
}

// A dialog open while the theme changes takes the new colours: its card is the dark card.
TEST_F(SettingsScreenTest, AnOpenDialogTakesANewTheme) {
    signInAs("t1");
    open();
    click(named<QAbstractButton>(QStringLiteral("reminderToggle")));
    ASSERT_TRUE(waitUntil([this] { return auth->account()->reminderEnabled; }));
    for (const char* opener : {"reminderTime", "deleteAccount"}) {
        SCOPED_TRACE(opener);
        click(named<QAbstractButton>(QString::fromLatin1(opener)));
        QWidget* dialog = modal();
        ASSERT_NE(dialog, nullptr);
        // The dialog was opened in the light theme and is still on screen, so its card has to be
        // repainted, not merely built with the right colour.
        useTheme(true);
        const QPoint margin = dialog->mapTo(&window, QPoint(10, dialog->height() / 2));
        EXPECT_EQ(window.grab().toImage().pixelColor(margin).name().toStdString(),
                  OnboardingPalette::dark().card.name().toStdString());
        // Its lines read whole and clear in the dark, as in the light.
        for (const bool dark : {true, false}) {
            useTheme(dark);
            EXPECT_EQ(tarvelo::testing::lowContrastLabels(*dialog).join(u'\n').toStdString(), "");
            EXPECT_EQ(tarvelo::testing::clippedLabels(*dialog).join(u'\n').toStdString(), "");
        }
        modals->cancel();
        // Back to light before the next dialog opens, so that one too goes through a real change
        // of theme.
        useTheme(false);
    }
}

TEST_F(SettingsScreenTest, ThePageFitsTheWindowsWidthWithoutASidewaysScrollBar) {
    signInAs("t1");
    open();
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const int width : {720, 800, 1000}) {
        SCOPED_TRACE(width);
        // Only the page is resized, not the window. At a height of 540 the contents need a
        // vertical scroll bar, and the width to fit is the viewport's, which is what the scroll
        // area leaves for them.
        screen->resize(width, 540);
        drainEvents();
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the page is taller than 540";
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(SettingsScreenTest, ALanguageListDropsAtLeastAsWideAsItsBox) {
    open();
    auto* box = named<SelectBox>(QStringLiteral("learningLanguage"));
    ASSERT_NE(box, nullptr);
    // Opens the list at the box's lower left corner. popup() returns at once, where exec() would
    // block the test until the list is closed.
    box->menu()->popup(box->mapToGlobal(QPoint(0, box->height())));
    ASSERT_TRUE(waitUntil([box] { return box->menu()->isVisible(); }));
    EXPECT_GE(box->menu()->width(), box->width());
    // An open popup takes the mouse and keyboard input of the application, so it is closed before
    // the test ends.
    box->menu()->hide();
}

TEST_F(SettingsScreenTest, AnAccountWithoutEmailShowsItsProvider) {
    signInAs("t2");
    open();
    // With no address to show, the plain "Signed in" takes its place, and the line below names the
    // provider, written "Apple" for the stored "apple".
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("Signed in")));
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("Signed in with Apple · synced across "
                                                       "your devices")));
}

TEST_F(SettingsScreenTest, ClosesOnEscapeAndCtrlWOnly) {
    open();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int closes;
    } presses[] = {{Qt::Key_W, Qt::NoModifier, 0},
                   {Qt::Key_W, Qt::ControlModifier, 1},
                   {Qt::Key_Escape, Qt::NoModifier, 2}};
    for (const auto& press : presses) {
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers);
        QApplication::sendEvent(screen.get(), &event);
        EXPECT_EQ(closes, press.closes);
    }
}

TEST_F(SettingsScreenTest, CtrlWClosesTheSurfaceBeforeTheWindowsOwnAction) {
    open();
    int windowCloses = 0;
    auto* windowClose = new QAction(&window);
    windowClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // The window's action uses the same keys and is valid in the whole window, so it would win if
    // the page did not claim the keys first.
    windowClose->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(windowClose, &QAction::triggered, [&] { ++windowCloses; });
    window.addAction(windowClose);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    screen->setFocus();
    // QTest::keyClick offers the key to shortcuts before delivering it, which the bare sendEvent
    // of the previous test does not. Only this way can the window's action compete for it.
    QTest::keyClick(screen.get(), Qt::Key_W, Qt::ControlModifier);
    auto* box = named<SelectBox>(QStringLiteral("learningLanguage"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_W, Qt::ControlModifier);
    // One close from the page itself and one from a box inside it: the page gets the keys wherever
    // within it the focus is.
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(windowCloses, 0);
}

// Beside the shortcuts, the page says how they reach Tarvelo where the desktop holds them,
// and where it gives apps none, the commands to bind, as text a screen reader and the
// clipboard both get.
TEST_F(SettingsScreenTest, TheShortcutsSayHowTheyReachTarveloOnThisDesktop) {
    using tarvelo::settings::ShortcutRoute;
    using tarvelo::shortcut_route::ShortcutRouteNote;
    const struct Case {
        const char* name;
        ShortcutRoute route;
        QStringList shown; // empty: no note
    } cases[] = {
        {"X11 keys", ShortcutRoute::X11Keys, {}},
        {"the desktop's portal", ShortcutRoute::Portal, {"confirm", "keyboard settings"}},
        {"commands to bind",
         ShortcutRoute::Commands,
         {"keyboard settings", "tarvelo --capture", "tarvelo --review", "tarvelo --word-book"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the route by value, so the function does not refer to the loop's case. It is
        // assigned before open(), which builds a new page for every case.
        loadShortcutRoute = [route = c.route]() -> QCoro::Task<ShortcutRoute> { co_return route; };
        open();
        // The route is loaded asynchronously, and the note depends on it. Looking earlier could
        // find no note for the wrong reason.
        ASSERT_TRUE(waitUntil([&] { return screen->controller().shortcutRoute() == c.route; }));
        auto* note = named<ShortcutRouteNote>(QStringLiteral("shortcut-route"));
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(note == nullptr || !note->isVisibleTo(screen.get()));
            continue;
        }
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisibleTo(screen.get()));
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(note);
        ASSERT_NE(accessible, nullptr);
        for (const QString& part : c.shown) {
            EXPECT_TRUE(note->text().contains(part)) << note->text().toStdString();
            EXPECT_TRUE(accessible->text(QAccessible::Name).contains(part));
        }
        // Readable and whole, wherever the rest of the page stands.
        const QString start = note->text().left(40);
        for (const QStringList& faults : {tarvelo::testing::lowContrastLabels(*screen),
                                          tarvelo::testing::clippedLabels(*screen)})
            EXPECT_TRUE(faults.filter(start).isEmpty()) << faults.join(u'\n').toStdString();

        // Selected and copied by keyboard alone.
        note->setFocus(Qt::TabFocusReason);
        QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(note, Qt::Key_C, Qt::ControlModifier);
        // The clipboard must hold the whole text, so Ctrl+A has to select all of it, commands
        // included, and Ctrl+C has to work without the mouse.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), note->text());
    }
}

// An answer the UI cannot read leaves the route unknown and the page without a note.
TEST_F(SettingsScreenTest, AnUnreadableShortcutRouteShowsNoNote) {
    loadShortcutRoute = []() -> QCoro::Task<tarvelo::settings::ShortcutRoute> {
        // Thrown inside a coroutine, as the co_return below makes this, so the failure reaches the
        // page through the awaited task and not from the call itself.
        throw tarvelo::capture_native::protocol::ChannelParseError("no known route");
        co_return tarvelo::settings::ShortcutRoute::Portal;
    };
    open();
    drainEvents();
    // An empty optional is different from X11Keys: neither shows a note, but here the route is not
    // known.
    EXPECT_EQ(screen->controller().shortcutRoute(), std::nullopt);
    EXPECT_EQ(named<QLabel>(QStringLiteral("shortcut-route")), nullptr);
}

TEST_F(SettingsScreenTest, AboutRowsOpenTheSitesPagesAndTheVersionShows) {
    open();
    // The last title is the host of the siteUrl given in open(), and its row leads to the site's
    // root. The clicks run in this order, and the opener's list is compared in the same order.
    for (const char* title :
         {"Privacy Policy", "Terms of Service", "Contact support", "tarvelo.example"})
        click(button(screen.get(), QString::fromUtf8(title)));
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl("https://tarvelo.example/legal/privacy-policy"),
                                          QUrl("https://tarvelo.example/legal/terms"),
                                          QUrl("https://tarvelo.example/contact"),
                                          QUrl("https://tarvelo.example/")}));
    // The number comes from the versionLookup given in open(), so the text does not change with
    // the version of the program being built.
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("Tarvelo 2.1.0")));
    auto* credits = named<QLabel>(QStringLiteral("dataCredits"));
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->isVisibleTo(screen.get()));
    for (const char* source : {"WordNet 3.0", "Princeton University",
                               "GNU Collaborative International "
                               "Dictionary of English (GPL)",
                               "eSpeak NG (GPL 3)", "FreeDict"})
        EXPECT_TRUE(credits->text().contains(QString::fromUtf8(source))) << source;
}

// The new theme redraws the page under the pointer; the keys still reach Settings after.
TEST_F(SettingsScreenTest, AppearanceSegmentsSetTheModeAndEscapeStillCloses) {
    open();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([this] { return window.isActiveWindow(); }));
    auto* dark = screen->findChild<tarvelo::app_core::design::AppearanceControl*>();
    ASSERT_NE(dark, nullptr);
    // The focus is set by hand, since click() does not move it. It puts the keyboard on a control
    // that the change of theme is about to redraw, which is the case under test.
    dark->segment(AppearanceMode::Dark)->setFocus(Qt::MouseFocusReason);
    click(dark->segment(AppearanceMode::Dark));
    EXPECT_EQ(appearance.mode(), AppearanceMode::Dark);
    drainEvents();
    useTheme(true);
    // Asked for again after the redraw, because the focus may have moved. Escape is then sent to
    // whichever widget has it and must find its way up to the page; on failure the widget's class
    // name is printed.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(closes, 1) << focus->metaObject()->className();
    useTheme(false);
}

// The dialog over the real controller and backend.
class DeleteAccountDialogTest : public SettingsScreenTest {
protected:
    // Opens the dialog the way a reader does, from the button on a signed-in page. Both pointers
    // refer to widgets of the open dialog, so they must not be used once it has closed.
    void openDialog() {
        signInAs("t1");
        open();
        click(named<QAbstractButton>(QStringLiteral("deleteAccount")));
        dialog = qobject_cast<DeleteAccountDialog*>(modal());
        ASSERT_NE(dialog, nullptr);
        deleteButton = button(dialog, QStringLiteral("Delete account & data"));
        ASSERT_NE(deleteButton, nullptr);
    }
    // Counts the deletion requests since open() cleared the log, whether or not they succeeded.
    int deletions() const { return int(backend.requestsTo("DELETE", "/account").size()); }

    DeleteAccountDialog* dialog = nullptr;
    QAbstractButton* deleteButton = nullptr;
};

TEST_F(DeleteAccountDialogTest, DeletesOnceAfterConfirmingAndTheScreenSignsOut) {
    openDialog();
    EXPECT_FALSE(deleteButton->isEnabled());
    // Qt does not act on mouse events sent to a disabled button, so this click before confirming
    // has to leave the backend untouched.
    click(deleteButton);
    EXPECT_EQ(deletions(), 0);

    // The delay of 200 ms keeps the first deletion under way while the second click arrives. With
    // an instant answer the dialog might be gone before it could be pressed twice.
    backend.failRoute("DELETE", "/account", RouteFailure::slow(200ms));
    click(button(dialog, QStringLiteral("I understand — confirm")));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("Confirmed ✓")));
    click(deleteButton);
    click(deleteButton);
    EXPECT_EQ(deleteButton->text(), "Deleting…");
    // The dialog closes by itself after success. The deletions are counted only after settle(), so
    // a late second request would be seen as well.
    ASSERT_TRUE(waitUntil([this] { return modal() == nullptr; }));
    settle();
    EXPECT_EQ(deletions(), 1);
    EXPECT_FALSE(auth->signedIn());
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("You’re signed out.") +
                                            QStringLiteral(" Sync and review are paused. Anything "
                                                           "you capture now stays on this computer "
                                                           "— after you sign in, you can sync it "
                                                           "to your account whenever you like.")));
}

TEST_F(DeleteAccountDialogTest, AFailedDeletionShowsTheErrorAndCanBeTriedAgain) {
    openDialog();
    // Two drops for one press, as Qt repeats a request once when the connection breaks without an
    // answer; a single drop would let the repeat succeed and delete the account.
    backend.failRoute("DELETE", "/account", RouteFailure::dropConnection().times(2));
    click(button(dialog, QStringLiteral("I understand — confirm")));
    click(deleteButton);
    ASSERT_TRUE(waitUntil([this] { return dialog->error().has_value(); }));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("Couldn’t delete your account — check your "
                                                 "connection and try again.")));
    // The button has its first text back and is enabled without a new confirmation, so another
    // press can start a second attempt. The session is untouched by the failure.
    EXPECT_EQ(deleteButton->text(), "Delete account & data");
    EXPECT_TRUE(deleteButton->isEnabled());
    EXPECT_TRUE(auth->signedIn());
}

TEST_F(DeleteAccountDialogTest, ADeletionAskedWhileSigningOutReportsThatItDidNotHappen) {
    openDialog();
    // Holds the sign-out for 300 ms and does not wait for it, so the controller is still busy when
    // the deletion is pressed. The assertion on busy() makes sure that the two really overlap.
    backend.failRoute("POST", "/auth/signout", RouteFailure::slow(300ms));
    auth->signOut();
    ASSERT_TRUE(auth->busy());
    click(button(dialog, QStringLiteral("I understand — confirm")));
    click(deleteButton);
    // The deletion waits for the sign-out, which leaves no session to delete with.
    EXPECT_EQ(deleteButton->text(), "Deleting…");
    ASSERT_TRUE(waitUntil([this] { return dialog->error().has_value(); }));
    ASSERT_NE(modal(), nullptr) << "the dialog stays open";
    // The text says why nothing was deleted. A general connection message would suggest trying
    // again, which cannot work without a session.
    EXPECT_EQ(dialog->error(), QStringLiteral("You were signed out, so your account wasn’t "
                                              "deleted. Sign in again to delete it."));
    // Pressed again once signed out, it sends nothing either and says the same.
    click(deleteButton);
    ASSERT_TRUE(waitUntil([this] { return dialog->error().has_value(); }));
    EXPECT_TRUE(dialog->error()->startsWith(QStringLiteral("You were signed out")));
    // Neither press reached the backend, so the account still exists, as the message says.
    EXPECT_EQ(deletions(), 0);
    settle();
}

} // namespace
