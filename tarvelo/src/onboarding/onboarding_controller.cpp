/*
 * Moves onboarding through its steps and keeps the state the screens read: permission, capture
 * mode, languages and the busy and commit flags. Step changes pass through go or set, which emit
 * changed; go also reports completion when it first enters the sign-in step. Calls that change
 * state after a wait hold a QPointer across it and look at that pointer before touching a member,
 * because the controller can be destroyed meanwhile. _busy keeps permission requests and rechecks
 * from overlapping, and _committing does the same for commits.
 */
#include "tarvelo/src/onboarding/onboarding_controller.h"

#include "tarvelo_app_core/src/detached_task.h"

#include <QPointer>
#include <optional>

namespace tarvelo::onboarding {
namespace {

// Owns its copy of the callback, which may go with the controller before the call ends.
QCoro::Task<void> markComplete(std::function<QCoro::Task<void>()> complete) {
    co_await complete();
}

} // namespace

OnboardingController::OnboardingController(OnboardingDependencies dependencies,
                                           OnboardingStep initialStep, QObject* parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _step(initialStep) {
    // Neither this task nor the permission check is awaited; the constructor returns while they
    // may still be waiting, and their answers arrive later through notify.
    loadShortcutRoute();
    if (initialStep == OnboardingStep::permission)
        refreshPermissionStatus();
}

QCoro::Task<void> OnboardingController::loadShortcutRoute() {
    if (!_deps.loadShortcutRoute)
        co_return;
    QPointer<OnboardingController> self(this);
    std::optional<capture_native::protocol::ShortcutRoute> route;
    try {
        auto loading = _deps.loadShortcutRoute();
        route = co_await std::move(loading);
    } catch (...) {
        app_core::logFailureLine(QStringLiteral("asking how the shortcuts reach Tarvelo"),
                                 std::current_exception());
    }
    if (!self || _disposed || !route)
        co_return;
    _shortcutRoute = route;
    notify();
}

void OnboardingController::notify() {
    // The signal is emitted nowhere else, so this one check keeps every path silent after
    // dispose().
    if (!_disposed)
        Q_EMIT changed();
}

void OnboardingController::go(OnboardingStep step) {
    if (_disposed || step == _step)
        return;
    _step = step;
    // The flag is set before the call and is not cleared again, so going back from sign-in and
    // returning does not report a second time from here.
    if (step == OnboardingStep::signIn && !_completionSent) {
        _completionSent = true;
        // The host already counts onboarding as complete once the user reaches the sign-in
        // step, and a failure here is retried by the final commit.
        app_core::runDetached(markComplete(_deps.complete),
                              QStringLiteral("marking onboarding complete"));
    }
    notify();
}

// Busy or the mode may change while the step stays (an answer arriving after the user moved
// on to that same step): listeners still hear of it.
void OnboardingController::goOrNotify(OnboardingStep step) {
    if (step == _step)
        notify();
    else
        go(step);
}

// Changes the step without the completion report that go sends. goBack uses it, and none of its
// targets is the sign-in step.
void OnboardingController::set(OnboardingStep step) {
    if (_disposed || step == _step)
        return;
    _step = step;
    notify();
}

void OnboardingController::getStarted() {
    go(OnboardingStep::language);
}

void OnboardingController::continueFromLanguage() {
    if (_disposed || _step != OnboardingStep::language)
        return;
    applyLanguageChoice();
    go(OnboardingStep::permission);
    // The constructor checks only when the flow begins at the permission step, so arriving from
    // the language step needs its own check.
    refreshPermissionStatus();
}

QCoro::Task<void> OnboardingController::refreshPermissionStatus() {
    QPointer<OnboardingController> self(this);
    // The local copy keeps the function object alive through the wait even if the controller, and
    // _deps with it, is destroyed.
    const auto check = _deps.checkPermission;
    bool granted = false;
    try {
        granted = co_await check();
    } catch (...) {
        granted = false;
    }
    // A failed check counts as not granted, and an unchanged answer stays silent: a first answer
    // of false equals the initial value and emits nothing.
    if (!self || _disposed || granted == _hasPermission)
        co_return;
    _hasPermission = granted;
    notify();
}

QCoro::Task<void> OnboardingController::enableScreenRecording() {
    if (_busy || _disposed)
        co_return;
    // goForward also comes here from the permission step when permission is held, so no second
    // request is sent.
    if (_hasPermission) {
        _screenCaptureMode = true;
        go(OnboardingStep::rehearsal);
        co_return;
    }
    // Set before the wait, so a second press returns at the guard above. The catch below lets a
    // failed request reach the reset as well.
    _busy = true;
    notify();
    QPointer<OnboardingController> self(this);
    const auto request = _deps.requestPermission;
    std::optional<bool> answer;
    try {
        answer = co_await request();
    } catch (...) {
        answer.reset();
    }
    if (!self)
        co_return;
    _busy = false;
    if (_disposed)
        co_return;
    // There are three outcomes. No value means the request threw, and the flow goes on to the
    // rehearsal without screen capture; true records the grant and goes on with it; false leads to
    // permissionPending.
    if (!answer) {
        _screenCaptureMode = false;
        goOrNotify(OnboardingStep::rehearsal);
    } else if (*answer) {
        _hasPermission = true;
        _screenCaptureMode = true;
        goOrNotify(OnboardingStep::rehearsal);
    } else {
        _screenCaptureMode = false;
        goOrNotify(OnboardingStep::permissionPending);
    }
}

// Not held back by _busy: it can move to the rehearsal while a request is still waiting. A grant
// arriving then turns screen capture on and notifies without a step change.
void OnboardingController::useClipboardCapture() {
    if (_disposed)
        return;
    _screenCaptureMode = false;
    goOrNotify(OnboardingStep::rehearsal);
}

QCoro::Task<void> OnboardingController::recheckPermission() {
    if (_busy || _disposed)
        co_return;
    _busy = true;
    // Cleared at the start so the result of an earlier recheck does not show while this one runs.
    // A recheck that fails or finds no permission sets it again.
    _permissionNotDetected = false;
    notify();
    QPointer<OnboardingController> self(this);
    const auto check = _deps.checkPermission;
    bool granted = false;
    try {
        granted = co_await check();
    } catch (...) {
        granted = false;
    }
    if (!self)
        co_return;
    _busy = false;
    if (_disposed)
        co_return;
    _hasPermission = granted;
    if (granted) {
        _screenCaptureMode = true;
        goOrNotify(OnboardingStep::rehearsal);
    } else {
        _permissionNotDetected = true;
        notify();
    }
}

QCoro::Task<void> OnboardingController::openScreenRecordingSettings() {
    const auto open = _deps.openSettings;
    co_await app_core::logFailure(open(), QStringLiteral("opening the screen-capture help"));
}

void OnboardingController::skipRehearsal() {
    if (_step == OnboardingStep::rehearsal)
        go(OnboardingStep::signIn);
}

void OnboardingController::goBack() {
    if (_disposed || _committing)
        return;
    // The rehearsal goes back to the permission step even when it was entered from
    // permissionPending, so the pending step is not shown again on the way back.
    switch (_step) {
    case OnboardingStep::signIn:
        set(OnboardingStep::rehearsal);
        break;
    case OnboardingStep::rehearsal:
    case OnboardingStep::permissionPending:
        set(OnboardingStep::permission);
        break;
    case OnboardingStep::permission:
        set(OnboardingStep::language);
        break;
    case OnboardingStep::language:
        set(OnboardingStep::howItWorks);
        break;
    case OnboardingStep::howItWorks:
        break;
    }
}

void OnboardingController::goForward() {
    if (_disposed || _busy || _committing)
        return;
    switch (_step) {
    case OnboardingStep::howItWorks:
        getStarted();
        break;
    case OnboardingStep::language:
        continueFromLanguage();
        break;
    case OnboardingStep::permission:
        if (_hasPermission)
            enableScreenRecording();
        else
            useClipboardCapture();
        break;
    case OnboardingStep::permissionPending:
        useClipboardCapture();
        break;
    case OnboardingStep::rehearsal:
        skipRehearsal();
        break;
    // Leaving the sign-in step takes a commit, which OnboardingFlow starts itself.
    case OnboardingStep::signIn:
        break;
    }
}

void OnboardingController::setLearningLanguage(const QString& code) {
    if (code == _languages.learningLanguage)
        return;
    _languages.learningLanguage = code;
    notify();
}

void OnboardingController::setExplanationLanguage(const QString& code) {
    // While the explanation follows the learning language, even the code already stored must pass,
    // because choosing it ends the following. With "de" stored and following on, choosing "de"
    // still notifies.
    if (!_languages.explanationFollowsLearning && code == _languages.explanationLanguage)
        return;
    _languages.explanationLanguage = code;
    _languages.explanationFollowsLearning = false;
    notify();
}

void OnboardingController::setExplanationFollowsLearning() {
    if (_languages.explanationFollowsLearning)
        return;
    _languages.explanationFollowsLearning = true;
    notify();
}

QCoro::Task<void> OnboardingController::applyLanguageChoice() {
    // A copy of the callback: the application may outlive this controller.
    const auto apply = _deps.applyLanguages;
    // The preferences are passed by value, so a setter called during the wait does not alter this
    // run; commitLanguages applies the values current at that time.
    co_await app_core::logFailure(apply(_languages),
                                  QStringLiteral("applying the onboarding languages"));
}

QCoro::Task<void> OnboardingController::commitLanguages() {
    // _committing turns away a second call during the wait, and _committed turns away one after
    // it.
    if (_step != OnboardingStep::signIn || _committing || _committed || _disposed)
        co_return;
    _committing = true;
    notify();
    QPointer<OnboardingController> self(this);
    co_await applyLanguageChoice();
    if (!self)
        co_return;
    _committing = false;
    _committed = true;
    if (_disposed)
        co_return;
    notify();
    co_await finish();
}

QCoro::Task<void> OnboardingController::finish() {
    // Copied first, and no member is touched after the wait, so the controller may be destroyed
    // while the host answers.
    const auto complete = _deps.complete;
    co_await complete();
}

void OnboardingController::dispose() {
    // Cancels nothing: calls under way run on, and the checks after their waits drop the answers.
    _disposed = true;
}

} // namespace tarvelo::onboarding
