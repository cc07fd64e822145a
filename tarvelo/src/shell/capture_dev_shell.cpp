/*
 * Turns the phases and requests of CaptureDevShellState into pages: changed picks the loading,
 * store error or navigator page, and the request signals push screens onto the navigator. Its
 * first page is the first run or the home. Surfaces go above it, and closing a root surface
 * returns to that page and hides the window. Screens take references to services the state owns,
 * so openers check that these exist, and the destructor removes the screens before it disposes the
 * state. Coroutines that wait on a dialog or the host recheck what they still use.
 */
#include "tarvelo/src/shell/capture_dev_shell.h"

#include "platform/key_names/x11_key_names.h"
#include "platform/motion/desktop_motion_preference.h"
#include "platform/settings/app_settings.h"
#include "tarvelo/src/capture_flow/repo_word_book.h"
#include "tarvelo/src/onboarding/onboarding_flow.h"
#include "tarvelo/src/review/review_screen.h"
#include "tarvelo/src/settings/settings_screen.h"
#include "tarvelo/src/shell/agent_home.h"
#include "tarvelo/src/shell/capture_shortcut_scope.h"
#include "tarvelo/src/shell/replay_onboarding_frame.h"
#include "tarvelo/src/shell/shell_pages.h"
#include "tarvelo/src/shell/surface_navigator.h"
#include "tarvelo/src/shell/surface_transitions.h"
#include "tarvelo/src/shortcut_recorder/shortcut_recorder_dialog.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo/src/surface_hosts/snack_bar_host.h"
#include "tarvelo/src/word_book/word_book_screen.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/palette.h"
#include "tarvelo_app_core/src/detached_task.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStackedLayout>
#include <algorithm>
#include <exception>

namespace tarvelo {

using app_core::runDetached;
namespace {

// Fills systemIsDark only when the caller gave none. The lambda reads the application palette on
// each call, not once here, so a theme change while the app runs shows in the next answer.
CaptureDevShellState::Dependencies withDesktopBrightness(CaptureDevShellState::Dependencies deps) {
    if (!deps.systemIsDark) {
        // The host owns the application palette, which follows the desktop in System mode.
        deps.systemIsDark = [] {
            return app_core::design::OnboardingPalette::of(QGuiApplication::palette()).isDark;
        };
    }
    return deps;
}

} // namespace

// Creates desktop key names and a motion preference only where the caller left them null. The
// class declares the owning pointers before the plain ones, so _desktopKeyNames and _desktopMotion
// are set when _keyNames and _motion read them; swapping the declarations would break that.
CaptureDevShell::CaptureDevShell(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _state(withDesktopBrightness(std::move(dependencies.state)))
    , _modals(new ModalHost(this))
    , _snackBars(new SnackBarHost(this))
    , _pages(new QStackedLayout(this))
    , _loading(new LoadingPage)
    , _storeError(new StoreErrorPage([this] { _state.retry(); }))
    , _navigator(new SurfaceNavigator)
    , _desktopKeyNames(dependencies.keyNames ? nullptr : std::make_unique<platform::X11KeyNames>())
    , _desktopMotion(dependencies.motion ? nullptr
                                         : std::make_unique<platform::DesktopMotionPreference>())
    , _keyNames(dependencies.keyNames ? dependencies.keyNames : _desktopKeyNames.get())
    , _motion(dependencies.motion ? dependencies.motion : _desktopMotion.get()) {
    // Adding a page to the layout makes it a child of this widget, so the shell owns the pages
    // from here on.
    _pages->addWidget(_loading);
    _pages->addWidget(_storeError);
    _pages->addWidget(_navigator);
    // Connected before start(), which can run up to its first wait within the call, so an early
    // change of phase is not missed.
    connect(&_state, &CaptureDevShellState::changed, this, &CaptureDevShell::showPhase);
    connect(&_state, &CaptureDevShellState::surfaceOpened, this, &CaptureDevShell::openSurface);
    connect(&_state, &CaptureDevShellState::replayOnboardingRequested, this,
            &CaptureDevShell::openReplayOnboarding);
    showPhase();
    _state.start();
}

// _state is a member and so is destroyed before QWidget's destructor deletes the child widgets.
// Left to that, the screens would outlive the services they refer to, which is why the navigator
// is deleted by hand and the state disposed only afterwards.
CaptureDevShell::~CaptureDevShell() {
    // The routes' screens hold the services' controllers: they go first.
    _navigator->popToFirst();
    delete _navigator;
    _state.dispose();
}

AgentHome* CaptureDevShell::home() const {
    return _home;
}

// Runs on each changed signal and can meet the same phase more than once, so showReady() has to
// bear repeated calls.
void CaptureDevShell::showPhase() {
    switch (_state.phase()) {
    case CaptureDevShellState::Phase::starting:
        _pages->setCurrentWidget(_loading);
        break;
    case CaptureDevShellState::Phase::storeError:
        _storeError->setReason(_state.storeError().value_or(QString()));
        _pages->setCurrentWidget(_storeError);
        break;
    case CaptureDevShellState::Phase::ready:
        showReady();
        _pages->setCurrentWidget(_navigator);
        break;
    }
}

// Each part is made only while it is missing: the auth listener, the home, the first run. When
// onboarding finishes, onboardingDone() goes from false to true, and the next call builds the home
// and passes it to setFirst() where the first run was.
void CaptureDevShell::showReady() {
    if (!_authListener && _state.auth())
        _authListener = connect(_state.auth(), &app_core::auth::AuthController::changed, this,
                                &CaptureDevShell::onAuthChanged);
    // onboardingDone() has no value during start-up, but this runs only in the ready phase, where
    // it is true or false.
    if (_state.onboardingDone() == true) {
        if (!_home)
            _navigator->setFirst(buildHome());
    } else if (!_firstRun) {
        CaptureDevShellState* state = &_state;
        _firstRun = buildOnboarding(_state.initialStep(), [state] { state->finishOnboarding(); });
        _navigator->setFirst(_firstRun);
    }
}

// The callbacks keep a plain pointer to _state, which works because the home goes with the
// navigator before _state does. dueCount stays empty while signed out; onAuthChanged() supplies it
// after a sign-in.
AgentHome* CaptureDevShell::buildHome() {
    CaptureDevShellState* state = &_state;
    const bool signedIn = state->auth() && state->auth()->signedIn();
    _home = new AgentHome(AgentHome::Dependencies{
        .signedIn = signedIn,
        .openSurface = [state](const QString& surface) { state->openSurfaceRequest(surface); },
        .wordCount = [state] { return state->wordCount(); },
        .dueCount = signedIn ? HomeCounts::Count([state] { return state->dueCount(); })
                             : HomeCounts::Count(),
        .shortcuts = [state] { return state->shortcutDisplays(); },
    });
    // A word saved from the overlay changes the counts while the home may be in view.
    connect(&_state, &CaptureDevShellState::wordSaved, _home, &AgentHome::refreshCounts);
    return _home;
}

// Restoring the session runs detached, so the home can exist before the user counts as signed in.
// This hands it callbacks for the present state instead of rebuilding it. During the first run
// there is no home and nothing to do, as buildHome() reads the signed-in state itself.
void CaptureDevShell::onAuthChanged() {
    if (!_home || !_state.auth())
        return;
    CaptureDevShellState* state = &_state;
    const bool signedIn = _state.auth()->signedIn();
    _home->setSignedIn(
        signedIn, [state] { return state->wordCount(); },
        signedIn ? HomeCounts::Count([state] { return state->dueCount(); }) : HomeCounts::Count());
}

void CaptureDevShell::openSurface(SurfaceOpener opener) {
    switch (opener) {
    case SurfaceOpener::review:
        openReview();
        return;
    case SurfaceOpener::wordBook:
        openWordBook();
        return;
    case SurfaceOpener::settings:
        openSettings();
        return;
    }
}

// Going back to the first page before the push keeps a single root surface: a request for the
// review while the settings are open replaces them. The screen gets the shortcut's text as it is
// now, and the scope's signal, if there is a scope, brings later changes.
void CaptureDevShell::openReview() {
    if (!_state.api() || !_state.auth())
        return;
    _navigator->popToFirst();
    auto* screen = new review::ReviewScreen(review::ReviewScreen::Dependencies{
        .api = *_state.api(),
        .auth = *_state.auth(),
        .explanationLanguage = _state.explanationLanguage(),
        .onClose = [this] { closeSurface(); },
        .captureShortcutDisplay = CaptureShortcutScope::displayOf(this),
    });
    if (CaptureShortcutScope* scope = CaptureShortcutScope::of(this))
        connect(scope, &CaptureShortcutScope::displayChanged, screen,
                &review::ReviewScreen::setCaptureShortcutDisplay);
    _navigator->push(screen, rootSurfaceRoute());
}

namespace {

// Hands export bytes to the host, which asks where to save them, writes them and shows the
// file. Fails once the app is shutting down.
QCoro::Task<std::optional<capture_native::SavedExport>>
saveOnHost(QPointer<CaptureDevShellState> state, QString suggestedName, QByteArray bytes) {
    // Thrown inside a coroutine, so the caller meets it as the failure of the task it awaits.
    if (!state || !state->repository())
        throw std::runtime_error("the app is shutting down");
    // Nothing here reads `state` after the wait, so no second check follows.
    auto saving = state->repository()->native().saveExportFile(suggestedName, bytes);
    co_return co_await std::move(saving);
}

// The callback holds a QPointer, not a plain pointer: called after the state is gone, it fails
// with the error above instead of reaching into a destroyed object.
exporting::SaveExportFile saveExportFileOnHost(QPointer<CaptureDevShellState> state) {
    return [state](QString suggestedName, QByteArray bytes) {
        return saveOnHost(state, std::move(suggestedName), std::move(bytes));
    };
}

} // namespace

void CaptureDevShell::openWordBook() {
    // The repository is needed as well, for the local book and for saving exports.
    if (!_state.api() || !_state.auth() || !_state.repository())
        return;
    _navigator->popToFirst();
    auto* screen = new word_book::WordBookScreen(word_book::WordBookScreen::Dependencies{
        .api = *_state.api(),
        .auth = *_state.auth(),
        .modals = *_modals,
        .snackBars = *_snackBars,
        .explanationLanguage = _state.explanationLanguage(),
        .localBook = std::make_shared<RepoWordBook>(
            *_state.repository(),
            [auth = _state.auth()] {
                // Asked anew on each call, so the id follows a sign-in or sign-out while the book
                // is open; no account gives no id.
                return auth->account() ? std::optional(auth->account()->id) : std::nullopt;
            }),
        .onClose = [this] { closeSurface(); },
        .captureShortcutDisplay = CaptureShortcutScope::displayOf(this),
        .saveFile = saveExportFileOnHost(&_state),
        .pushPage = [this](QWidget* page) { _navigator->push(page, nestedSurfaceRoute()); },
        .popPage = [this] { _navigator->pop(); },
    });
    if (CaptureShortcutScope* scope = CaptureShortcutScope::of(this))
        connect(scope, &CaptureShortcutScope::displayChanged, screen,
                &word_book::WordBookScreen::setCaptureShortcutDisplay);
    // The screen is the receiver, so the connection ends with it.
    connect(&_state, &CaptureDevShellState::wordSaved, screen, &word_book::WordBookScreen::reload);
    _navigator->push(screen, rootSurfaceRoute());
}

namespace {

// Stores the shortcut on the host; a new capture shortcut also refreshes what the key caps
// show. Failures pass on to the settings screen.
QCoro::Task<capture_native::TarveloShortcut>
saveShortcutOnHost(QPointer<CaptureDevShellState> state, QString action, QString key,
                   QStringList modifiers) {
    if (!state || !state->repository())
        throw std::runtime_error("the app is shutting down");
    auto saving = state->repository()->native().setShortcut(action, key, modifiers);
    capture_native::TarveloShortcut saved = co_await std::move(saving);
    // The state may have gone during the wait, hence the second check. The refresh runs detached
    // because the shortcut is already stored: a slow or failed refresh neither delays nor fails
    // the save.
    if (state && action == QStringLiteral("capture"))
        runDetached(state->refreshCaptureShortcutDisplay(),
                    QStringLiteral("refreshing the capture shortcut"));
    co_return saved;
}

} // namespace

void CaptureDevShell::openSettings() {
    if (!_state.api() || !_state.auth() || !_state.repository())
        return;
    _navigator->popToFirst();
    // saveShortcut takes the QPointer because its coroutine uses the state again after a wait. The
    // callbacks on `native` only start one call each, and the screen holding them is removed
    // before the repository closes.
    QPointer<CaptureDevShellState> state(&_state);
    capture_native::CaptureNative* native = &_state.repository()->native();
    auto* screen = new settings::SettingsScreen(settings::SettingsScreen::Dependencies{
        .auth = *_state.auth(),
        .api = *_state.api(),
        .appearance = _state.appearance(),
        .languagePrefs = _state.languagePrefs(),
        .urlOpener = _state.urlOpener(),
        .modals = *_modals,
        .hasScreenRecordingPermission = [native] { return native->hasScreenRecordingPermission(); },
        .openScreenRecordingSettings = [native] { return native->openScreenRecordingSettings(); },
        .loadShortcuts = [native] { return native->shortcuts(); },
        .saveShortcut =
            [state](QString action, QString key, QStringList modifiers) {
                return saveShortcutOnHost(state, std::move(action), std::move(key),
                                          std::move(modifiers));
            },
        .loadShortcutRoute = [native] { return native->shortcutRoute(); },
        .siteUrl = QUrl(platform::AppSettings::value(platform::Setting::SiteUrl)),
        .onClose = [this] { closeSurface(); },
        .onReplayOnboarding =
            [native] {
                runDetached(native->requestOnboarding(), QStringLiteral("replaying onboarding"));
            },
        .openWordBook = [this] { openNestedWordBook(); },
        .recordShortcut =
            [this](capture_native::TarveloShortcut shortcut) {
                return recordShortcut(std::move(shortcut));
            },
    });
    _navigator->push(screen, rootSurfaceRoute());
}

namespace {

// The recorder in the app's colours, also when the theme changes while it is open.
shortcut_recorder::ShortcutRecorderDialog*
newShortcutRecorder(const capture_native::TarveloShortcut& shortcut,
                    const platform::KeyNames& keyNames) {
    auto* dialog =
        new shortcut_recorder::ShortcutRecorderDialog(PaletteWatch::live(), shortcut, keyNames);
    // The recorder records Ctrl+W and handles Escape itself.
    dialog->setProperty(ModalHost::kTakesAllKeys, true);
    return dialog;
}

} // namespace

// Shows the recorder and waits for its answer; nothing is stored on the host here. `shortcut` is
// taken by value, so the copy lives in the coroutine through the wait and can be changed in place.
QCoro::Task<std::optional<capture_native::TarveloShortcut>>
CaptureDevShell::recordShortcut(capture_native::TarveloShortcut shortcut) {
    QPointer<CaptureDevShell> self = this;
    auto* dialog = newShortcutRecorder(shortcut, *_keyNames);
    ModalHost* modals = _modals;
    // A draft closes the dialog with that draft as the result, no draft cancels it. The lambda
    // captures the modal host instead of `this`, and the connection ends with that host.
    connect(dialog, &shortcut_recorder::ShortcutRecorderDialog::finished, modals,
            [modals, dialog](std::optional<shortcut_recorder::ShortcutDraft> draft) {
                if (draft)
                    modals->close(dialog, QVariant::fromValue(*draft));
                else
                    modals->cancel();
            });
    const std::optional<QVariant> result = co_await modals->present(dialog);
    // `self` is null if the shell was destroyed while the dialog was open; an empty result means
    // no new combination.
    if (!self || !result)
        co_return std::nullopt;
    const auto draft = result->value<shortcut_recorder::ShortcutDraft>();
    // Only the combination changes. A draft for the capture shortcut comes back with action
    // "capture" and the old display text, so the text to show must be read from the host again
    // after storing.
    shortcut.key = draft.key;
    shortcut.modifiers = draft.modifiers;
    co_return shortcut;
}

// Unlike openWordBook(), this does not go back to the first page, as the settings must stay
// beneath: onBack pops one page and lands on them. It opens only while signed in and passes no
// local book. An account without an explanation language gives "en".
void CaptureDevShell::openNestedWordBook() {
    if (!_state.api() || !_state.auth() || !_state.auth()->signedIn())
        return;
    const auto& account = _state.auth()->account();
    auto* screen = new word_book::WordBookScreen(word_book::WordBookScreen::Dependencies{
        .api = *_state.api(),
        .auth = *_state.auth(),
        .modals = *_modals,
        .snackBars = *_snackBars,
        .explanationLanguage = account && !account->explanationLanguage.isEmpty()
                                   ? account->explanationLanguage
                                   : QStringLiteral("en"),
        .onBack = [this] { _navigator->pop(); },
        .backLabel = QStringLiteral("Settings"),
        .captureShortcutDisplay = CaptureShortcutScope::displayOf(this),
        .saveFile = saveExportFileOnHost(&_state),
        .pushPage = [this](QWidget* page) { _navigator->push(page, nestedSurfaceRoute()); },
        .popPage = [this] { _navigator->pop(); },
    });
    connect(&_state, &CaptureDevShellState::wordSaved, screen, &word_book::WordBookScreen::reload);
    _navigator->push(screen, nestedSurfaceRoute());
}

// The surface is removed before the window hides, so the window comes back on the first page.
void CaptureDevShell::closeSurface() {
    _navigator->popToFirst();
    _state.hideWindow();
}

// Serves the first run and the replay, which differ in start step and onFinish. The repository is
// used without a check and must exist: showReady() gets here only after start-up has published the
// services, and openReplayOnboarding() tests for it first.
onboarding::OnboardingFlow* CaptureDevShell::buildOnboarding(OnboardingStep initialStep,
                                                             std::function<void()> onFinish) {
    CaptureDevShellState* state = &_state;
    capture_native::CaptureNativePlatform* platform = &_state.repository()->native().platform();
    auto* flow = new onboarding::OnboardingFlow(onboarding::OnboardingFlowDependencies{
        .controllerDependencies = _state.onboardingDependencies(),
        .initialStep = initialStep,
        .palette = &PaletteWatch::live(),
        .auth = _state.auth(),
        .motion = _motion,
        .shortcutDisplay = CaptureShortcutScope::displayOf(this),
        .openPrivacyInfo = [state] { state->launchPrivacyInfo(); },
        .editShortcut =
            [this] { runDetached(editCaptureShortcut(), QStringLiteral("changing the shortcut")); },
        .subscribeSaved =
            [platform](QObject* context, std::function<void()> onSaved) {
                // Tied to `context` and also returned, so the subscriber can end it sooner. The
                // saved reference is dropped: onSaved learns only that a save happened.
                return QObject::connect(
                    platform, &capture_native::CaptureNativePlatform::captureSaved, context,
                    [onSaved](const capture_native::SavedRef&) { onSaved(); });
            },
        .onFinish = std::move(onFinish),
    });
    if (CaptureShortcutScope* scope = CaptureShortcutScope::of(this))
        connect(scope, &CaptureShortcutScope::displayChanged, flow,
                &onboarding::OnboardingFlow::setShortcutDisplay);
    return flow;
}

void CaptureDevShell::openReplayOnboarding() {
    if (!_state.repository() || !_state.auth())
        return;
    _navigator->popToFirst();
    // Finishing the flow and closing its frame end the same way. Neither calls finishOnboarding(),
    // so the state's onboardingDone() stays as it was.
    auto* flow = buildOnboarding(OnboardingStep::howItWorks, [this] { closeReplayOnboarding(); });
    auto* frame = new ReplayOnboardingFrame(flow, [this] { closeReplayOnboarding(); });
    _navigator->push(frame, rootSurfaceRoute());
}

// With `this` as the context, the queued call is dropped if the shell is destroyed before that
// later turn.
void CaptureDevShell::closeReplayOnboarding() {
    // Closing may run inside the flow's own handler: the route goes on a later turn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _navigator->popToFirst();
            _state.hideWindow();
        },
        Qt::QueuedConnection);
}

// Reads the shortcuts, records a new capture combination, stores it and refreshes the shown text.
// The shell can go during each wait, so it is checked before the next step. A cancel, or a list
// without a capture shortcut, ends this with nothing changed.
QCoro::Task<void> CaptureDevShell::editCaptureShortcut() {
    if (!_state.repository())
        co_return;
    QPointer<CaptureDevShell> self = this;
    capture_native::CaptureNative& native = _state.repository()->native();
    const QList<capture_native::TarveloShortcut> shortcuts = co_await native.shortcuts();
    if (!self || !_state.repository())
        co_return;
    const auto capture = std::find_if(shortcuts.begin(), shortcuts.end(), [](const auto& shortcut) {
        return shortcut.action == QLatin1String("capture");
    });
    if (capture == shortcuts.end())
        co_return;
    // `capture` points into `shortcuts`, which stays in this coroutine's frame, and
    // recordShortcut() takes its own copy.
    const std::optional<capture_native::TarveloShortcut> recorded =
        co_await recordShortcut(*capture);
    if (!self || !recorded || !_state.repository())
        co_return;
    // Awaited before the refresh, which could otherwise still read the old combination. If storing
    // fails, the exception skips the refresh and goes to runDetached().
    co_await _state.repository()->native().setShortcut(QStringLiteral("capture"), recorded->key,
                                                       recorded->modifiers);
    if (self)
        co_await _state.refreshCaptureShortcutDisplay();
}

} // namespace tarvelo
