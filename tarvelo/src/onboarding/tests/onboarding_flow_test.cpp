/*
 * Runs the whole onboarding window offscreen with a fake host and a signed-out sign-in controller,
 * and checks what the user sees and can press. open() builds a flow at a given step and palette;
 * tests then click its buttons, call its controller or deliver a saved capture, and read the
 * navigation bar and the current screen. Reduced motion is on from the start, so screens change
 * without a slide and can be read straight after a click. Further tests go through the steps in
 * both themes or at several sizes to check contrast, clipping and what screen readers are told.
 */
#include "platform/motion/fake_motion_preference.h"
#include "tarvelo/src/backend/http_transport.h"
#include "tarvelo/src/onboarding/language_field.h"
#include "tarvelo/src/onboarding/onboarding_flow.h"
#include "tarvelo/src/onboarding/onboarding_nav.h"
#include "tarvelo/src/onboarding/onboarding_screens.h"
#include "tarvelo/src/onboarding/rehearsal_surface.h"
#include "tarvelo/src/onboarding/tests/fake_onboarding_host.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/contrast.h"
#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tests/support/async_wait.h"
#include "tests/support/label_checks.h"

#include <QAccessible>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvelo::onboarding;
using namespace tarvelo::onboarding::testing;
using tarvelo::app_core::auth::AuthController;
using tarvelo::app_core::design::ObKeyCombo;
using tarvelo::app_core::design::ObPrimaryButton;
using tarvelo::app_core::design::OnboardingPalette;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

// A signed-out sign-in controller (nothing is sent), the fake host, and a flow shown
// offscreen; saved captures are delivered by saved().
class OnboardingFlowTest : public ::testing::Test {
protected:
    OnboardingFlowTest() {
        api = std::make_unique<tarvelo::api::TarveloApi>(
            std::make_shared<tarvelo::backend::HttpClientTransport>());
        auth = std::make_unique<AuthController>(
            AuthController::Dependencies{.api = *api, .sessionStore = sessionStore});
        // Without this a step change would slide, and checks made right after a click could meet a
        // screen still in transition.
        motion.setReduceMotion(true);
    }

    // Shows a new flow at the given step, replacing any earlier one. Host answers needed at
    // start-up, such as the shortcut route, must be set before the call. References and pointers
    // into the previous flow are no longer valid afterwards.
    OnboardingFlow& open(OnboardingStep initial,
                         const OnboardingPalette& palette = OnboardingPalette::light()) {
        // The old flow goes before the palette changes, so it neither repaints in the new colours
        // nor shares the host with its successor.
        flow.reset();
        live.setPalette(palette);
        flow = std::make_unique<OnboardingFlow>(OnboardingFlowDependencies{
            .controllerDependencies = host.dependencies(),
            .initialStep = initial,
            .palette = &live,
            .auth = auth.get(),
            .motion = &motion,
            .shortcutDisplay = QStringLiteral("Alt+E"),
            .openPrivacyInfo = [this] { ++privacyOpened; },
            .editShortcut = [] {},
            .subscribeSaved =
                [this](QObject*, std::function<void()> onSaved) {
                    // Keeps the flow's callback so a test can play a saved capture by calling
                    // saved(). No signal is involved, so the connection returned is an empty one.
                    // The callback belongs to the flow opened last.
                    saved = std::move(onSaved);
                    return QMetaObject::Connection();
                },
            .onFinish = [this] { ++finished; },
        });
        flow->resize(800, 720);
        // Child widgets report isVisible() only once their window is shown, and many checks rest
        // on that.
        flow->show();
        // Lets the layout settle and the host's immediate answers arrive.
        QCoreApplication::processEvents();
        return *flow;
    }

    // Puts the bar's state into one line, so a single comparison covers it and a failure prints
    // all of it. Dots are numbered from 1 here, while currentDot() counts from 0.
    QString navState() const {
        const OnboardingNav& nav = *flow->nav();
        return QStringLiteral("dot %1, back %2, forward %3 \"%4\"")
            .arg(nav.currentDot() + 1)
            .arg(nav.backArrow()->isVisible() ? "shown" : "hidden")
            .arg(nav.forwardArrow()->isEnabled() ? "enabled" : "disabled")
            .arg(nav.forwardArrow()->toolTip());
    }

    // The order of these members matters: they are destroyed from the bottom up, so the flow goes
    // before the palette, the sign-in controller, the motion preference and the host it uses, and
    // the sign-in controller goes before the API and the session store.
    FakeOnboardingHost host;
    tarvelo::platform::FakeMotionPreference motion;
    tarvelo::app_core::auth::MemorySessionStore sessionStore;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
    std::unique_ptr<AuthController> auth;
    tarvelo::app_core::design::LivePalette live;
    std::unique_ptr<OnboardingFlow> flow;
    std::function<void()> saved;
    int finished = 0;
    int privacyOpened = 0;
};

TEST_F(OnboardingFlowTest, NavigationBarFollowsTheSteps) {
    open(OnboardingStep::howItWorks);
    EXPECT_EQ(navState(), "dot 1, back hidden, forward enabled \"Get started\"");
    flow->nav()->forwardArrow()->click();
    EXPECT_EQ(navState(), "dot 2, back shown, forward enabled \"Continue\"");
    flow->nav()->forwardArrow()->click();
    // Leaving the language step applies the languages through the host, so the change of step may
    // need an event pass.
    QCoreApplication::processEvents();
    EXPECT_EQ(navState(), "dot 3, back shown, forward enabled \"Skip \u2014 use copy & paste\"");

    host.request.hold = true;
    flow->findChild<ObPrimaryButton*>(QStringLiteral("allow-capture"))->click();
    // Read without processing events: the busy state has to reach the bar within the click itself.
    // Back stays available during a request, unlike during the commit at sign-in.
    EXPECT_EQ(navState(), "dot 3, back shown, forward disabled \"Skip \u2014 use copy & paste\"");
    EXPECT_TRUE(flow->findChild<ObPrimaryButton*>(QStringLiteral("allow-capture"))->isBusy());
    host.request.release(Answer::no);
    ASSERT_TRUE(
        waitUntil([&] { return flow->controller().step() == OnboardingStep::permissionPending; }));
    // The pending step shares dot 3 with the permission step, so five dots cover six steps.
    EXPECT_EQ(navState(), "dot 3, back shown, forward enabled \"Skip \u2014 use copy & paste\"");

    flow->nav()->forwardArrow()->click();
    EXPECT_EQ(navState(), "dot 4, back shown, forward enabled \"Skip for now\"");
    saved();
    EXPECT_EQ(navState(), "dot 5, back shown, forward enabled \"Start capturing\"");
}

TEST_F(OnboardingFlowTest, ShortcutDisplayGivesCapsWithAndWithoutPlus) {
    open(OnboardingStep::permission);
    // Changing the shortcut has to update the screen already showing, and also reach screens
    // opened later, as the rehearsal below shows.
    flow->setShortcutDisplay(QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(flow->currentScreen()->findChild<ObKeyCombo*>()->parts(),
              (QStringList{"Ctrl", "+", "Shift", "+", "K"}));
    // Goes to the rehearsal in copy and paste mode, which is why the coachmark puts Ctrl and C
    // before the capture shortcut.
    flow->controller().useClipboardCapture();
    auto* rehearsal = qobject_cast<RehearsalScreen*>(flow->currentScreen());
    ASSERT_NE(rehearsal, nullptr);
    EXPECT_EQ(rehearsal->surface()->editorCaps(), (QStringList{"Ctrl", "Shift", "K"}));
    EXPECT_EQ(rehearsal->surface()->coachmark()->caps(),
              (QStringList{"Ctrl", "C", "then", "Ctrl", "Shift", "K"}));
    EXPECT_TRUE(
        rehearsal->surface()->paragraph()->text().contains(RehearsalSurface::kRehearsalWord));
}

// The rehearsal's shortcut editor says how the shortcuts reach Tarvelo where the desktop
// holds them, and where it gives apps none, which commands to bind, as selectable text
// named for screen readers; nothing under X11 or while the host has not said.
TEST_F(OnboardingFlowTest, TheShortcutEditorSaysHowTheShortcutsReachTarvelo) {
    using tarvelo::capture_native::protocol::ShortcutRoute;
    const struct Case {
        const char* name;
        std::optional<ShortcutRoute> route;
        // Each listed fragment must appear in the note's text and in its accessible name. Loose
        // fragments leave the rest of the wording free to change.
        QStringList shown; // empty: no note
    } cases[] = {
        {"X11 keys", ShortcutRoute::X11Keys, {}},
        {"the desktop's portal", ShortcutRoute::Portal, {"confirm", "keyboard settings"}},
        {"commands to bind",
         ShortcutRoute::Commands,
         {"keyboard settings", "tarvelo --capture", "tarvelo --review", "tarvelo --word-book"}},
        {"no answer", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.route = c.route;
        open(OnboardingStep::rehearsal);
        // When the host call fails, the route stays empty and does not take a default, and the
        // note stays hidden.
        EXPECT_EQ(flow->controller().shortcutRoute(), c.route);
        auto* rehearsal = qobject_cast<RehearsalScreen*>(flow->currentScreen());
        ASSERT_NE(rehearsal, nullptr);
        const QLabel* note = rehearsal->surface()->routeNote();
        EXPECT_EQ(note->isVisible(), !c.shown.isEmpty());
        if (c.shown.isEmpty())
            continue;
        for (const QString& part : c.shown) {
            EXPECT_TRUE(note->text().contains(part)) << note->text().toStdString();
            EXPECT_TRUE(note->accessibleName().contains(part));
        }
        // testFlags() needs both flags set, so text selectable by mouse alone would fail.
        EXPECT_TRUE(note->textInteractionFlags().testFlags(Qt::TextSelectableByMouse |
                                                           Qt::TextSelectableByKeyboard));
        EXPECT_EQ(note->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        // A wrapping label squeezed below this height would cut off its last lines, here the
        // commands to bind.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    }
    // Readable on the card in both themes.
    host.route = ShortcutRoute::Commands;
    for (const OnboardingPalette* palette :
         {&OnboardingPalette::light(), &OnboardingPalette::dark()}) {
        open(OnboardingStep::rehearsal, *palette);
        const auto* rehearsal = qobject_cast<RehearsalScreen*>(flow->currentScreen());
        ASSERT_NE(rehearsal, nullptr);
        // Tall enough that the note is on screen, so it is drawn and compared.
        flow->resize(800, 1400);
        QCoreApplication::processEvents();
        const QLabel* note = rehearsal->surface()->routeNote();
        // Guards the contrast check: a note scrolled or clipped out of view could pass it without
        // having been drawn.
        ASSERT_FALSE(note->visibleRegion().isEmpty());
        const QString start = note->text().left(40);
        // filter() keeps the entries containing the start of the note, so a problem with another
        // label does not fail this test.
        const QStringList low = tarvelo::testing::lowContrastLabels(*flow).filter(start);
        EXPECT_TRUE(low.isEmpty()) << low.join(u'\n').toStdString();
    }
}

TEST_F(OnboardingFlowTest, CommitBlocksTheArrowsAndAFailedFinishIsShownThenRetried) {
    // Holding the apply keeps the commit running, so the blocked arrows and the busy button can be
    // checked in between.
    host.apply.hold = true;
    open(OnboardingStep::signIn);
    auto* start = flow->findChild<ObPrimaryButton*>(QStringLiteral("start-capturing"));
    host.complete.answer = Answer::fail;
    start->click();
    // Back is hidden during the commit, since leaving the step would abandon it halfway.
    EXPECT_EQ(navState(), "dot 5, back hidden, forward disabled \"Start capturing\"");
    EXPECT_TRUE(start->isBusy());
    // A second press while the commit runs is ignored.
    flow->nav()->forwardArrow()->click();
    start->click();
    host.apply.release(Answer::yes);
    auto* error = flow->findChild<QLabel*>(QStringLiteral("finish-error"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Couldn\u2019t finish setting up")));
    EXPECT_EQ(finished, 0);
    // Both presses during the commit were ignored, so the languages went to the host just once.
    EXPECT_EQ(host.applied.size(), 1u);

    // The host would still fail the completion, but the commit already counts as done after the
    // first failure, so this press finishes without asking it again or applying the languages
    // twice.
    start->click();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(host.applied.size(), 1u);
}

TEST_F(OnboardingFlowTest, StepsSlideUnlessTheDesktopAsksForReducedMotion) {
    open(OnboardingStep::howItWorks);
    flow->controller().getStarted();
    // With reduced motion the new screen is in place as soon as the call returns.
    EXPECT_FALSE(flow->isTransitioning());
    // The flow reads the preference at each change of step, so switching it while the window is
    // open affects the next move.
    motion.setReduceMotion(false);
    flow->controller().goBack();
    EXPECT_TRUE(flow->isTransitioning());
    ASSERT_TRUE(waitUntil([&] { return !flow->isTransitioning(); }));
    EXPECT_NE(qobject_cast<HowItWorksScreen*>(flow->currentScreen()), nullptr);
}

} // namespace

TEST_F(OnboardingFlowTest, EveryTextReadsOnItsGroundInBothThemes) {
    for (const OnboardingPalette* palette :
         {&OnboardingPalette::light(), &OnboardingPalette::dark()}) {
        for (const OnboardingStep step :
             {OnboardingStep::howItWorks, OnboardingStep::language, OnboardingStep::permission,
              OnboardingStep::permissionPending, OnboardingStep::rehearsal,
              OnboardingStep::signIn}) {
            SCOPED_TRACE(QStringLiteral("%1, step %2")
                             .arg(palette->isDark ? "dark" : "light")
                             .arg(stepIndex(step))
                             .toStdString());
            open(step, *palette);
            // The offending labels are joined and compared with empty text, so a failure lists
            // them instead of only reporting that there were some.
            EXPECT_EQ(
                tarvelo::testing::lowContrastLabels(*flow).join(QLatin1Char('\n')).toStdString(),
                "");
        }
        // The rehearsal word is drawn in its own colours on the highlight.
        open(OnboardingStep::rehearsal, *palette);
        auto* rehearsal = qobject_cast<RehearsalScreen*>(flow->currentScreen());
        ASSERT_NE(rehearsal, nullptr);
        // Reads the two colours out of the paragraph's rich text: the first group is the
        // highlight, the second the word on it. The pattern needs the background first and
        // lowercase hex digits, so a change to that markup has to be made here as well.
        const QRegularExpressionMatch span =
            QRegularExpression(
                QStringLiteral("background-color:(#[0-9a-f]{6}); color:(#[0-9a-f]{6})"))
                .match(rehearsal->surface()->paragraph()->text());
        ASSERT_TRUE(span.hasMatch()) << rehearsal->surface()->paragraph()->text().toStdString();
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(tarvelo::app_core::design::contrastRatio(QColor(span.captured(2)),
                                                           QColor(span.captured(1))),
                  4.5);
    }
}

TEST_F(OnboardingFlowTest, TheSignInStepShowsEachProviderButtonWhole) {
    // open() always starts at 800 wide, so the narrow case is reached by resizing and also covers
    // a layout that has to shrink.
    for (const int width : {560, 800}) {
        SCOPED_TRACE(width);
        open(OnboardingStep::signIn);
        flow->resize(width, 720);
        QCoreApplication::processEvents();
        const auto buttons = flow->findChildren<tarvelo::app_core::auth::ProviderButton*>();
        // Without any buttons the loop below would pass without checking anything.
        ASSERT_FALSE(buttons.isEmpty());
        for (const auto* button : buttons) {
            if (button->isVisible()) {
                // shownLabel() differs from text() when the label had to be shortened to fit.
                EXPECT_EQ(button->shownLabel(), button->text());
            }
        }
    }
}

TEST_F(OnboardingFlowTest, LanguageFieldsReadAsDropDownsNamedByTheirLabels) {
    open(OnboardingStep::language);
    QStringList read;
    for (LanguageField* field : flow->findChildren<LanguageField*>()) {
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(field);
        // Stops here if the field has no accessible interface, since the lines below use it.
        ASSERT_TRUE(said);
        EXPECT_EQ(said->role(), QAccessible::ComboBox);
        EXPECT_EQ(said->text(QAccessible::Value), field->text());
        EXPECT_FALSE(field->text().isEmpty());
        read << said->text(QAccessible::Name);
    }
    // Sorted so that the comparison does not depend on the order in which the fields were created.
    read.sort();
    EXPECT_EQ(read,
              (QStringList{QStringLiteral("Explanations in"), QStringLiteral("I’m learning")}));
}

TEST_F(OnboardingFlowTest, ALanguageListIsAsWideAsItsFieldAndOffersOneChoice) {
    open(OnboardingStep::language);
    const auto fields = flow->findChildren<LanguageField*>();
    ASSERT_FALSE(fields.isEmpty());
    for (LanguageField* field : fields) {
        QMenu* menu = field->openMenu();
        // The menu may appear only after some events, and its width is compared once it is
        // showing.
        ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
        EXPECT_GE(menu->width(), field->width());
        const QList<QAction*> actions = menu->actions();
        ASSERT_FALSE(actions.isEmpty());
        // Every entry must belong to an exclusive group, so that choosing one language clears the
        // other. A separator would fail here too, as it has no group.
        for (const QAction* action : actions)
            EXPECT_TRUE(action->actionGroup() && action->actionGroup()->isExclusive())
                << action->text().toStdString();
        // Closed before the next field opens its own list, so two popups are never up together.
        menu->hide();
    }
}

TEST_F(OnboardingFlowTest, WrappedTextOfEveryStepGetsTheHeightItNeeds) {
    for (const OnboardingStep step :
         {OnboardingStep::howItWorks, OnboardingStep::language, OnboardingStep::permission,
          OnboardingStep::permissionPending, OnboardingStep::rehearsal, OnboardingStep::signIn}) {
        SCOPED_TRACE(stepIndex(step));
        open(step);
        for (const QLabel* label : flow->currentScreen()->findChildren<QLabel*>()) {
            // Hidden, single-line and empty labels are skipped: heightForWidth() says something
            // useful only for shown text that wraps.
            if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty())
                continue;
            // More height than needed is fine; less would cut off the last lines of the text.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString();
        }
    }
}
