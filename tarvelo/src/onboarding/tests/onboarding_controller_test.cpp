/*
 * Drives the onboarding controller without widgets: each test starts it at a chosen step against
 * the fake host, makes a move, and checks the step, the capture mode and the calls the host
 * received. Host answers come back through the event loop, so tests process events, wait for a
 * condition or await the task before they look. Held calls let a test act while an answer is still
 * out, which is how the busy, disposed and destroyed cases are reached. The last test covers the
 * splitting of a shortcut's display text into key caps.
 */
#include "tarvelo/src/onboarding/capture_key_caps.h"
#include "tarvelo/src/onboarding/onboarding_controller.h"
#include "tarvelo/src/onboarding/tests/fake_onboarding_host.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tarvelo::onboarding;
using namespace tarvelo::onboarding::testing;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

// Gives failures a readable step name instead of a number. The switch has no default, so compilers
// that warn on unhandled enumerators point out a new step here.
const char* nameOf(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::howItWorks:
        return "howItWorks";
    case OnboardingStep::language:
        return "language";
    case OnboardingStep::permission:
        return "permission";
    case OnboardingStep::permissionPending:
        return "permissionPending";
    case OnboardingStep::rehearsal:
        return "rehearsal";
    case OnboardingStep::signIn:
        return "signIn";
    }
    return "?";
}

class OnboardingControllerTest : public ::testing::Test {
protected:
    // Set the host's answers before calling this: the event pass lets work begun at construction
    // finish, so an answer changed afterwards can come too late. The controller calls into the
    // fixture's host, which outlives it because tests keep the controller in a local.
    std::unique_ptr<OnboardingController> start(OnboardingStep initial) {
        auto controller = std::make_unique<OnboardingController>(host.dependencies(), initial);
        QCoreApplication::processEvents();
        return controller;
    }

    FakeOnboardingHost host;
};

TEST_F(OnboardingControllerTest, ForwardAndBackFollowTheStepTable) {
    struct Case {
        const char* name;
        OnboardingStep from;
        Answer permission;
        bool forward;
        OnboardingStep to;
        bool screenCapture;
    };
    // The permission column is the answer to the check, not to a request. Just one row answers
    // yes, and it is the one that ends in screen capture mode; going on without permission leads
    // to the same rehearsal step with copy and paste.
    const Case cases[] = {
        {"welcome on", OnboardingStep::howItWorks, Answer::no, true, OnboardingStep::language,
         false},
        {"languages on", OnboardingStep::language, Answer::no, true, OnboardingStep::permission,
         false},
        {"no permission: copy and paste", OnboardingStep::permission, Answer::no, true,
         OnboardingStep::rehearsal, false},
        {"permission: screen capture", OnboardingStep::permission, Answer::yes, true,
         OnboardingStep::rehearsal, true},
        {"pending: copy and paste", OnboardingStep::permissionPending, Answer::no, true,
         OnboardingStep::rehearsal, false},
        {"rehearsal skipped", OnboardingStep::rehearsal, Answer::no, true, OnboardingStep::signIn,
         false},
        {"sign-in stays", OnboardingStep::signIn, Answer::no, true, OnboardingStep::signIn, false},
        {"back from sign-in", OnboardingStep::signIn, Answer::no, false, OnboardingStep::rehearsal,
         false},
        {"back from rehearsal", OnboardingStep::rehearsal, Answer::no, false,
         OnboardingStep::permission, false},
        {"back from pending", OnboardingStep::permissionPending, Answer::no, false,
         OnboardingStep::permission, false},
        {"back from permission", OnboardingStep::permission, Answer::no, false,
         OnboardingStep::language, false},
        {"back from languages", OnboardingStep::language, Answer::no, false,
         OnboardingStep::howItWorks, false},
        {"back at welcome", OnboardingStep::howItWorks, Answer::no, false,
         OnboardingStep::howItWorks, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts and answers start afresh for each row. The previous controller is already gone,
        // and the new host takes the same address.
        host = FakeOnboardingHost();
        host.check.answer = c.permission;
        auto controller = start(c.from);
        c.forward ? controller->goForward() : controller->goBack();
        // Leaving some steps involves a host call, so the move may need an event pass to complete.
        QCoreApplication::processEvents();
        EXPECT_STREQ(nameOf(controller->step()), nameOf(c.to));
        EXPECT_EQ(controller->screenCaptureMode(), c.screenCapture);
        // Granting was already known: no permission request was needed.
        EXPECT_EQ(host.request.calls, 0);
    }
}

TEST_F(OnboardingControllerTest, PermissionRequestAnswersChooseTheNextStep) {
    struct Case {
        const char* name;
        Answer answer;
        OnboardingStep to;
        bool screenCapture;
    };
    // Only a refusal leads to the pending step. A failed request does not strand the user there
    // but goes on to the rehearsal with copy and paste.
    const Case cases[] = {
        {"granted", Answer::yes, OnboardingStep::rehearsal, true},
        {"refused", Answer::no, OnboardingStep::permissionPending, false},
        {"failed", Answer::fail, OnboardingStep::rehearsal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = FakeOnboardingHost();
        host.request.answer = c.answer;
        auto controller = start(OnboardingStep::permission);
        awaitTask(controller->enableScreenRecording());
        EXPECT_STREQ(nameOf(controller->step()), nameOf(c.to));
        EXPECT_EQ(controller->screenCaptureMode(), c.screenCapture);
        // Busy has to be cleared after a failure too, or the forward arrow would stay blocked.
        EXPECT_FALSE(controller->busy());
    }
}

TEST_F(OnboardingControllerTest, BusyBlocksForwardButNotBackAndTheAnswerLandsWhereTheUserIs) {
    host.request.hold = true;
    auto controller = start(OnboardingStep::permission);
    // A QCoro task starts running at once and goes on when its handle is dropped, so the
    // controller is already busy on the next line while the request is held.
    controller->enableScreenRecording();
    ASSERT_TRUE(controller->busy());
    controller->goForward();
    controller->enableScreenRecording();
    // Still one call: the second enableScreenRecording() was ignored, not queued.
    EXPECT_EQ(host.request.calls, 1);
    EXPECT_EQ(controller->step(), OnboardingStep::permission);

    controller->goBack();
    EXPECT_EQ(controller->step(), OnboardingStep::language);
    int changes = 0;
    // Connected after going back, so only changes caused by the answer are counted.
    QObject::connect(controller.get(), &OnboardingController::changed, [&] { ++changes; });
    host.request.release(Answer::yes);
    ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
    // The grant moves the user on to the rehearsal although they had gone back to the languages in
    // the meantime.
    EXPECT_EQ(controller->step(), OnboardingStep::rehearsal);
    EXPECT_TRUE(controller->screenCaptureMode());
    EXPECT_GE(changes, 1);
}

TEST_F(OnboardingControllerTest, AnswersAfterDisposeChangeNothing) {
    host.request.hold = true;
    // The start-up check is held as well, so dispose() happens with two answers outstanding.
    host.check.hold = true;
    auto controller = start(OnboardingStep::permission);
    controller->enableScreenRecording();
    controller->dispose();
    int changes = 0;
    QObject::connect(controller.get(), &OnboardingController::changed, [&] { ++changes; });
    host.check.release(Answer::yes);
    host.request.release(Answer::yes);
    QCoreApplication::processEvents();
    // The second pass handles anything the first one queued, so a late change would be seen before
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(controller->step(), OnboardingStep::permission);
    // The check answered yes, but a disposed controller does not take it in.
    EXPECT_FALSE(controller->hasPermission());

    // A controller destroyed while its request is out does not crash when it is answered.
    host.request.hold = true;
    auto doomed = start(OnboardingStep::permission);
    doomed->enableScreenRecording();
    // The request's coroutine outlives the controller here and must notice that on resuming. The
    // check of this controller is held too and fails only when the host is destroyed, again after
    // the controller is gone.
    doomed.reset();
    host.request.release(Answer::yes);
    QCoreApplication::processEvents();
}

TEST_F(OnboardingControllerTest, RecheckReportsNotDetectedThenMovesOnWhenGranted) {
    auto controller = start(OnboardingStep::permissionPending);
    // A failed check counts as not detected, and the user stays on the step and can try again.
    host.check.answer = Answer::fail;
    awaitTask(controller->recheckPermission());
    EXPECT_TRUE(controller->permissionNotDetected());
    EXPECT_EQ(controller->step(), OnboardingStep::permissionPending);

    host.check.answer = Answer::yes;
    awaitTask(controller->recheckPermission());
    EXPECT_EQ(controller->step(), OnboardingStep::rehearsal);
    EXPECT_TRUE(controller->screenCaptureMode());
    // The notice is cleared by the successful check and does not linger after the move.
    EXPECT_FALSE(controller->permissionNotDetected());
}

TEST_F(OnboardingControllerTest, CompletionIsSentOnceOnTheFirstArrivalAtSignIn) {
    auto controller = start(OnboardingStep::howItWorks);
    // A saved capture moves the user on only from the rehearsal; at the first step it is ignored.
    controller->onFirstCaptureSaved();
    EXPECT_EQ(controller->step(), OnboardingStep::howItWorks);

    controller = start(OnboardingStep::rehearsal);
    controller->onFirstCaptureSaved();
    EXPECT_EQ(controller->step(), OnboardingStep::signIn);
    controller->goBack();
    // This second arrival at sign-in must not send the completion again, so the count below stays
    // at 1.
    controller->onFirstCaptureSaved();
    EXPECT_EQ(controller->step(), OnboardingStep::signIn);
    EXPECT_EQ(host.complete.calls, 1);
}

TEST_F(OnboardingControllerTest, LanguagesAreAppliedOnLeavingTheStepAndOnceAtTheCommit) {
    auto controller = start(OnboardingStep::language);
    controller->setLearningLanguage(QStringLiteral("de"));
    // The language already stored, chosen while following: following stops.
    controller->setExplanationLanguage(QStringLiteral("en"));
    EXPECT_FALSE(controller->languages().explanationFollowsLearning);
    controller->setExplanationLanguage(QStringLiteral("fr"));
    // Following again does not overwrite the language chosen before: what is applied below still
    // says fr, with the follow flag set.
    controller->setExplanationFollowsLearning();
    // A failed apply must not hold the user on the language step; the call is recorded and the
    // step still changes.
    host.apply.answer = Answer::fail;
    controller->continueFromLanguage();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->step(), OnboardingStep::permission);
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].learningLanguage, QStringLiteral("de"));
    EXPECT_EQ(host.applied[0].explanationLanguage, QStringLiteral("fr"));
    EXPECT_TRUE(host.applied[0].explanationFollowsLearning);

    controller = start(OnboardingStep::signIn);
    host.apply.answer = Answer::yes;
    host.apply.hold = true;
    host.applied.clear();
    // Read after the start, so the comparison at the end counts only what the commits send.
    const int completionsBefore = host.complete.calls;
    auto first = controller->commitLanguages();
    // The first commit is suspended in the held apply, so this call must not start a second one.
    // Three commits in all lead to one apply and one completion.
    auto second = controller->commitLanguages();
    EXPECT_TRUE(controller->committing());
    // Without the block during a commit this would lead back to the rehearsal.
    controller->goBack();
    controller->goForward();
    EXPECT_EQ(controller->step(), OnboardingStep::signIn);
    host.apply.release(Answer::yes);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(controller->commitLanguages());
    EXPECT_EQ(host.applied.size(), 1u);
    EXPECT_TRUE(controller->committed());
    EXPECT_FALSE(controller->committing());
    EXPECT_EQ(host.complete.calls, completionsBefore + 1);
}

TEST_F(OnboardingControllerTest, AFailedCompletionAtTheCommitThrowsOnceThenTheCommitIsDone) {
    auto controller = start(OnboardingStep::rehearsal);
    host.complete.answer = Answer::fail;
    // The completion sent on arrival fails unobserved.
    controller->skipRehearsal();
    QCoreApplication::processEvents();
    bool threw = false;
    // The lambda captures by reference and its coroutine uses those captures after suspending, so
    // it must stay alive until awaitTask() returns. The co_await sits inside the try because the
    // exception surfaces when the task is awaited.
    auto commit = [&]() -> QCoro::Task<void> {
        try {
            co_await controller->commitLanguages();
        } catch (const std::exception&) {
            threw = true;
        }
    };
    awaitTask(commit());
    EXPECT_TRUE(threw);
    // The commit counts as done despite the exception, so the next attempt returns without asking
    // the host again and the user is not locked out by a host that keeps failing.
    EXPECT_TRUE(controller->committed());
    threw = false;
    const int calls = host.complete.calls;
    awaitTask(commit());
    EXPECT_FALSE(threw);
    EXPECT_EQ(host.complete.calls, calls);
}

// The parts keep the plus signs between keys as entries of their own, and the caps leave them out.
TEST(CaptureKeyCaps, DisplaySplitsIntoCapsOnPlus) {
    EXPECT_EQ(captureKeyComboParts(QStringLiteral("Ctrl+Shift+K")),
              (QStringList{"Ctrl", "+", "Shift", "+", "K"}));
    EXPECT_EQ(captureKeyCaps(QStringLiteral("Ctrl+Shift+K")), (QStringList{"Ctrl", "Shift", "K"}));
    EXPECT_EQ(captureKeyComboParts(QStringLiteral("Alt+E")), (QStringList{"Alt", "+", "E"}));
    EXPECT_EQ(captureKeyCaps(QStringLiteral("Ctrl+-")), (QStringList{"Ctrl", "-"}));
    // The plus key itself keeps its cap.
    EXPECT_EQ(captureKeyCaps(QStringLiteral("Ctrl+Shift++")), (QStringList{"Ctrl", "Shift", "+"}));
    // The first plus separates and the second is the key, so both stay among the parts.
    EXPECT_EQ(captureKeyComboParts(QStringLiteral("Alt++")), (QStringList{"Alt", "+", "+"}));
    EXPECT_EQ(captureKeyCaps(QStringLiteral("+")), (QStringList{"+"}));
    EXPECT_TRUE(captureKeyComboParts(QString()).isEmpty());
}

} // namespace
