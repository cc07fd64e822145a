/*
 * Drives the sign-in panel through synthetic mouse and key events and checks what it shows against
 * what the controller and a fake HTTP backend record. The fixture builds backend, client,
 * controller and panel in that order, each one using those before it. Tests find widgets by their
 * visible text or placeholder, act on them, then call waitIdle() before checking anything that
 * depends on an answer. The Google step is a coroutine of the fixture that shares its wait, call
 * count and cancel flag with the tests, so its timing and outcome are set here and not by a
 * browser.
 */
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/live_palette.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/widget_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tarvelo::app_core::auth::AuthController;
using tarvelo::app_core::auth::MemorySessionStore;
using tarvelo::app_core::auth::ProviderButton;
using tarvelo::app_core::auth::SignInPanel;
using tarvelo::app_core::auth::SocialSignInCanceled;
using tarvelo::app_core::auth::SocialSignInUnavailable;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::click;
using tarvelo::testing::pressKey;
using tarvelo::testing::waitUntil;

namespace {

constexpr const char* kSeed = R"({
  "accounts": [{"id": "u1", "email": "a@example.test", "token": "t1", "account": {}}]})";

// Sends one press per character with key code 0, so the field takes the character from the event's
// text; "123456" makes six presses.
void type(QLineEdit* field, const QString& text) {
    for (QChar c : text)
        pressKey(field, 0, QString(c));
}

void pressReturn(QWidget* target) {
    pressKey(target, Qt::Key_Return);
}

// A fake backend with one account, the real client over HTTP and a controller whose Google
// step takes `googleDelay` and then fails as unavailable; the panel is shown offscreen.
class SignInPanelTest : public ::testing::Test {
protected:
    SignInPanelTest() {
        // Seeded before a client exists, so the first request already finds the account.
        backend.seed(Json::parse(kSeed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        // The controller takes the client by dereferencing `api`, so the client has to be built
        // first. Both Google callbacks capture the fixture and touch its flags.
        controller = std::make_unique<AuthController>(AuthController::Dependencies{
            .api = *api,
            .sessionStore = store,
            .googleIdToken = [this] { return googleToken(); },
            .cancelGoogleSignIn = [this] { googleCanceled = true; },
        });
        panel = std::make_unique<SignInPanel>(palette, *controller);
        panel->show();
    }
    // Takes the panel down while the controller, the palette and the Google flags are all still
    // alive.
    ~SignInPanelTest() override { panel.reset(); }

    // Never yields a token: it ends in one of two exceptions. With the default 200ms wait it runs
    // ten 20ms steps and throws SocialSignInUnavailable; once the cancel callback sets the flag,
    // the loop stops at the end of the current step.
    QCoro::Task<QString> googleToken() {
        ++googleCalls;
        // Cleared on each call, so a cancel of an earlier attempt can't end this one at once.
        googleCanceled = false;
        // The browser's time, in steps, so a cancel ends it early.
        for (auto waited = 0ms; waited < googleWait && !googleCanceled; waited += 20ms) {
            QTimer step;
            step.setSingleShot(true);
            // Started before the await, because the coroutine resumes on this timer's timeout.
            step.start(20ms);
            co_await step;
        }
        // Tested after the loop too, so a cancel during the very last step still counts as a
        // cancel and not as an unavailable provider.
        if (googleCanceled)
            throw SocialSignInCanceled();
        throw SocialSignInUnavailable();
    }

    // Searches the whole widget tree for an exact label, hidden buttons included, and gives null
    // when there is none. Finding a button therefore doesn't prove it is on screen; combine it
    // with shown() for that.
    QAbstractButton* button(const QString& label) const {
        for (auto* candidate : panel->findChildren<QAbstractButton*>()) {
            if (candidate->text() == label)
                return candidate;
        }
        return nullptr;
    }
    // Finds hidden fields as well, which lets a test read what a field holds after its step has
    // been left.
    QLineEdit* field(const QString& placeholder) const {
        for (auto* candidate : panel->findChildren<QLineEdit*>()) {
            if (candidate->placeholderText() == placeholder)
                return candidate;
        }
        return nullptr;
    }
    QLineEdit* addressField() const { return field(QStringLiteral("you@example.com")); }
    QLineEdit* codeField() const { return field(QStringLiteral("6-digit code")); }
    // Asks about visibility relative to the panel, so a widget on a hidden step counts as not
    // shown even though it exists. Null counts as not shown.
    bool shown(QWidget* widget) const { return widget && widget->isVisibleTo(panel.get()); }
    // The error text on screen, or "<none>" when the error row is hidden.
    QString shownError() const {
        for (auto* label : panel->findChildren<QLabel*>()) {
            // A label counts only if it is plain text, visible and equal to the controller's
            // current error. With no error the comparison is against an empty string, and the last
            // condition keeps an empty label from matching it.
            if (label->textFormat() == Qt::PlainText && shown(label) &&
                label->text() == controller->error().value_or(QString()) &&
                !label->text().isEmpty())
                return label->text();
        }
        return QStringLiteral("<none>");
    }
    // Requests finish asynchronously, so results are read only after this. A timeout marks the
    // test failed but lets it run on.
    void waitIdle() {
        EXPECT_TRUE(waitUntil([this] { return !controller->busy(); }));
    }

    // Walks to the code step for `address` through the panel.
    void toCodeStep(const QString& address) {
        click(button(QStringLiteral("Continue with email")));
        type(addressField(), address);
        click(button(QStringLiteral("Send code")));
        waitIdle();
        // A failed ASSERT here returns from this helper only; the calling test carries on with its
        // next line.
        ASSERT_TRUE(controller->codeSent());
    }

    // Counts what reached the backend, which shows whether a second submit was really dropped and
    // not just hidden by the panel.
    int verifyRequests() const {
        return int(backend.requestsTo("POST", "/auth/email/verify").size());
    }

    // The order matters: members are destroyed from the last to the first, so the controller goes
    // before the store and client it was given, and the client before the backend it talks to.
    FakeBackend backend;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
    MemorySessionStore store;
    std::unique_ptr<AuthController> controller;
    tarvelo::app_core::design::LivePalette palette;
    std::unique_ptr<SignInPanel> panel;
    int googleCalls = 0;
    // Read on each pass of the loop in googleToken(). A test that needs another length sets it
    // before clicking the Google button.
    std::chrono::milliseconds googleWait = 200ms;
    bool googleCanceled = false;
};

TEST_F(SignInPanelTest, ProvidersAreDimmedWhileGoogleRunsAndItsErrorShowsUnderThem) {
    // The controller is given a Google step but no Apple one, and the panel is expected to offer
    // no Apple button at all.
    EXPECT_EQ(button(QStringLiteral("Continue with Apple")), nullptr);
    auto* google = qobject_cast<ProviderButton*>(button(QStringLiteral("Continue with Google")));
    auto* email = qobject_cast<ProviderButton*>(button(QStringLiteral("Continue with email")));
    ASSERT_TRUE(google && email);
    EXPECT_TRUE(shown(google) && shown(email));
    EXPECT_EQ(google->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(shownError(), "<none>");

    // The face sinks while held; the tap runs on release.
    tarvelo::testing::mouse(google, QEvent::MouseButtonPress);
    EXPECT_TRUE(waitUntil([&] { return google->pressProgress() == 1.0; }));
    EXPECT_EQ(googleCalls, 0);
    tarvelo::testing::mouse(google, QEvent::MouseButtonRelease);
    // No wait is needed before this check, as googleToken() raises the count before it first
    // suspends.
    EXPECT_EQ(googleCalls, 1);
    EXPECT_TRUE(controller->busy());

    EXPECT_FALSE(google->isEnabled());
    EXPECT_FALSE(email->isEnabled());
    EXPECT_NE(google->cursor().shape(), Qt::PointingHandCursor);
    // Both buttons are disabled now, so neither click may start a second Google call or switch to
    // the e-mail step.
    click(google);
    click(email);
    EXPECT_EQ(googleCalls, 1);
    EXPECT_FALSE(panel->emailMode());

    // The ten steps run out here and googleToken() throws SocialSignInUnavailable, which reaches
    // the user as the message below.
    waitIdle();
    EXPECT_TRUE(google->isEnabled() && email->isEnabled());
    EXPECT_EQ(
        shownError(),
        QStringLiteral(u"Google sign-in isn’t set up on this build yet — use email for now."));
    EXPECT_EQ(google->pressProgress(), 0.0);

    // Choosing e-mail starts the flow afresh, without the old error.
    click(email);
    EXPECT_TRUE(panel->emailMode());
    EXPECT_FALSE(shown(google));
    EXPECT_TRUE(shown(addressField()));
    EXPECT_EQ(shownError(), "<none>");
}

TEST_F(SignInPanelTest, EmailCodeSignsInAndAReturnDuringVerificationIsIgnored) {
    click(button(QStringLiteral("Continue with email")));
    // The spaces around the address are deliberate: the prompt further down must name the trimmed
    // address, while the field keeps the text exactly as typed.
    type(addressField(), QStringLiteral(" a@example.test "));
    pressReturn(addressField());
    auto* send = button(QStringLiteral("Send code"));
    EXPECT_TRUE(controller->busy());
    EXPECT_FALSE(send->isEnabled());
    waitIdle();

    EXPECT_FALSE(shown(addressField()));
    EXPECT_TRUE(shown(codeField()));
    bool prompted = false;
    for (auto* label : panel->findChildren<QLabel*>())
        prompted |=
            shown(label) && label->text() == "Enter the 6-digit code we sent to a@example.test.";
    EXPECT_TRUE(prompted);

    type(codeField(), QStringLiteral("123456"));
    // The second Return follows with no wait between, while the first verification is still
    // running. The count of one request below proves it was ignored.
    pressReturn(codeField());
    pressReturn(codeField());
    EXPECT_FALSE(button(QStringLiteral("Verify & sign in"))->isEnabled());
    waitIdle();

    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(verifyRequests(), 1);
    // The panel stays where it is; its host reacts to the sign-in.
    EXPECT_TRUE(panel->emailMode());
    EXPECT_TRUE(shown(addressField()));
    EXPECT_EQ(addressField()->text(), " a@example.test ");
}

TEST_F(SignInPanelTest, AnExpiredCodeReturnsToTheAddressWithItsError) {
    toCodeStep(QStringLiteral("a@example.test"));
    // Must come after toCodeStep(), since there has to be a code to expire. The digits typed next
    // are the ones that sign in successfully elsewhere, so the refusal comes from the expiry and
    // not from a mismatch.
    backend.withState([](auto& s) { s.expireEmailCode("a@example.test"); });
    type(codeField(), QStringLiteral("123456"));
    click(button(QStringLiteral("Verify & sign in")));
    waitIdle();

    EXPECT_FALSE(controller->signedIn());
    EXPECT_TRUE(shown(addressField()));
    EXPECT_EQ(addressField()->text(), "a@example.test");
    EXPECT_EQ(shownError(), QStringLiteral(u"That code expired — request a new one."));
}

TEST_F(SignInPanelTest, UsingADifferentEmailClearsTheCodeAndKeepsTheAddress) {
    toCodeStep(QStringLiteral("a@example.test"));
    // Here the digits are the wrong ones. A mismatch leaves the user on the code step, unlike an
    // expired code, which leads back to the address.
    type(codeField(), QStringLiteral("000000"));
    click(button(QStringLiteral("Verify & sign in")));
    waitIdle();
    EXPECT_EQ(shownError(), QStringLiteral(u"That code didn’t match. Try again."));

    click(button(QStringLiteral("Use a different email")));

    EXPECT_FALSE(controller->codeSent());
    EXPECT_TRUE(shown(addressField()));
    EXPECT_EQ(addressField()->text(), "a@example.test");
    // The code field is hidden by now; the lookup still finds it, so its cleared text can be
    // checked.
    EXPECT_EQ(codeField()->text(), "");
    EXPECT_EQ(shownError(), "<none>");
}

TEST_F(SignInPanelTest, BackKeepsTheErrorUnderTheProvidersAndTheTypedAddress) {
    // Set up before the click so that the first start request gets the 500. Its body carries no
    // message, so the text shown has to come from the app.
    backend.failRoute("POST", "/auth/email/start", RouteFailure::answer(500, "{}"));
    click(button(QStringLiteral("Continue with email")));
    type(addressField(), QStringLiteral("a@example.test"));
    click(button(QStringLiteral("Send code")));
    waitIdle();
    const QString error = QStringLiteral(u"Couldn’t send the code — try again.");
    EXPECT_EQ(shownError(), error);

    // Leaving with Back keeps the error visible under the providers; it goes only when the e-mail
    // step is entered again, while the typed address survives both moves.
    click(button(QStringLiteral("Back")));

    EXPECT_FALSE(panel->emailMode());
    EXPECT_TRUE(shown(button(QStringLiteral("Continue with Google"))));
    EXPECT_EQ(shownError(), error);
    click(button(QStringLiteral("Continue with email")));
    EXPECT_EQ(addressField()->text(), "a@example.test");
    EXPECT_EQ(shownError(), "<none>");
}

// From the keyboard alone: each step takes the focus the last one held, so Return, typing
// and Space carry on without a click.
TEST_F(SignInPanelTest, EachStepTakesTheFocusTheLastOneHeld) {
    // QApplication::focusWidget() reports focus within the active window only, so the panel has to
    // be active before any focus check means something.
    panel->activateWindow();
    ASSERT_TRUE(waitUntil([this] { return panel->isActiveWindow(); }));
    auto* email = button(QStringLiteral("Continue with email"));
    email->setFocus();
    pressKey(email, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(QApplication::focusWidget(), addressField());

    type(addressField(), QStringLiteral("a@example.test"));
    pressReturn(addressField());
    waitIdle();
    ASSERT_TRUE(shown(codeField()));
    EXPECT_EQ(QApplication::focusWidget(), codeField());

    click(button(QStringLiteral("Use a different email")));
    EXPECT_EQ(QApplication::focusWidget(), addressField());
    click(button(QStringLiteral("Back")));
    EXPECT_EQ(QApplication::focusWidget(), email);

    // A step reached while the focus is elsewhere leaves it there.
    QLineEdit elsewhere;
    // A second top-level window takes the activation and the focus away from the panel. The click
    // below then changes the step without the address field claiming the focus.
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.isActiveWindow(); }));
    elsewhere.setFocus();
    click(email);
    EXPECT_TRUE(shown(addressField()));
    EXPECT_EQ(QApplication::focusWidget(), &elsewhere);
}

TEST_F(SignInPanelTest, OutsideTextIsShownAsPlainText) {
    // An address with markup in it would be drawn bold by a label that detects rich text, so each
    // label containing the tag must be set to plain text.
    toCodeStep(QStringLiteral("<b>a@example.test</b>"));
    int marked = 0;
    for (auto* label : panel->findChildren<QLabel*>()) {
        if (label->text().contains(u"<b>")) {
            ++marked;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    // Guards the loop above: with no matching label its format check would never run and the test
    // would pass without testing anything.
    EXPECT_EQ(marked, 1);
}

} // namespace

TEST_F(SignInPanelTest, CancelGivesUpTheBrowserWaitAndFreesTheButtons) {
    // Far longer than the 2s allowed below, so the test can pass only if the cancel itself ends
    // the wait.
    googleWait = 60s;
    QAbstractButton* cancel = button(QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(shown(cancel)) << "nothing to cancel yet";
    auto* google = button(QStringLiteral("Continue with Google"));
    click(google);
    ASSERT_TRUE(controller->busy());
    EXPECT_TRUE(shown(cancel));
    EXPECT_FALSE(google->isEnabled());

    // The cancel callback sets the flag, and googleToken() notices it within one 20ms step and
    // throws SocialSignInCanceled, which must leave no error behind.
    click(cancel);
    EXPECT_TRUE(waitUntil([&] { return !controller->busy(); }, 2s)) << "still waiting";
    EXPECT_TRUE(google->isEnabled());
    EXPECT_FALSE(shown(cancel));
    EXPECT_EQ(shownError(), "<none>") << "a cancel is no failure";
}
