/*
 * Moves the window between a loading page, a store error page and a navigator, following the phase
 * its state object reports. Each change signal leads to showPhase(), which in the ready phase also
 * puts either the first-run page or the home at the bottom of the navigator. Sign-in changes
 * refresh the home in place, and a request for the word book pushes a screen above it. Closures
 * handed to the pages and screens hold bare pointers to this widget or its state, so the
 * destructor takes the navigator down before it disposes of the state.
 */
#include "tarvelo/src/capture_dev_shell.h"

#include "tarvelo/src/agent_home.h"
#include "tarvelo/src/capture_shortcut_scope.h"
#include "tarvelo/src/detached_task.h"
#include "tarvelo/src/modal_host.h"
#include "tarvelo/src/repo_word_book.h"
#include "tarvelo/src/shell_pages.h"
#include "tarvelo/src/snack_bar_host.h"
#include "tarvelo/src/surface_navigator.h"
#include "tarvelo/src/word_book/word_book_screen.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/palette.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStackedLayout>
#include <exception>

namespace tarvelo {
namespace {

CaptureDevShellState::Dependencies withDesktopBrightness(CaptureDevShellState::Dependencies deps) {
    // Only a missing check is filled in, so a caller's own one wins. The palette is read at each
    // call, not once here, so a later change shows in the next answer.
    if (!deps.systemIsDark) {
        // The host owns the application palette, which follows the desktop in System mode.
        deps.systemIsDark = [] {
            return app_core::design::OnboardingPalette::of(QGuiApplication::palette()).isDark;
        };
    }
    return deps;
}

} // namespace

CaptureDevShell::CaptureDevShell(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _state(withDesktopBrightness(std::move(dependencies)))
    , _modals(new ModalHost(this))
    , _snackBars(new SnackBarHost(this))
    , _pages(new QStackedLayout(this))
    , _loading(new LoadingPage)
    , _storeError(new StoreErrorPage([this] { _state.retry(); }))
    , _navigator(new SurfaceNavigator) {
    _pages->addWidget(_loading);
    _pages->addWidget(_storeError);
    _pages->addWidget(_navigator);
    // Connected before start(), so that a change it signals at once is not missed.
    connect(&_state, &CaptureDevShellState::changed, this, &CaptureDevShell::showPhase);
    connect(&_state, &CaptureDevShellState::surfaceOpened, this, &CaptureDevShell::openSurface);
    showPhase();
    _state.start();
}

CaptureDevShell::~CaptureDevShell() {
    // The routes' screens hold the services' controllers: they go first.
    _navigator->popToFirst();
    // Deleted by hand: QWidget deletes its children only after the members, and so _state, are
    // gone.
    delete _navigator;
    _state.dispose();
}

AgentHome* CaptureDevShell::home() const {
    return _home;
}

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

void CaptureDevShell::showReady() {
    // This runs at every change in the ready phase, so the stored connection keeps onAuthChanged()
    // from being connected twice. A sign-in controller that is still null is looked for again next
    // time.
    if (!_authListener && _state.auth())
        _authListener = connect(_state.auth(), &app_core::auth::AuthController::changed, this,
                                &CaptureDevShell::onAuthChanged);
    // Only a plain true leads to the home. Once the answer turns true, the next change signal
    // comes through here and the home takes the first-run page's place. A page that exists is not
    // built again.
    if (_state.onboardingDone() == true) {
        if (!_home)
            _navigator->setFirst(buildHome());
    } else if (!_firstRun) {
        _firstRun = new FirstRunPage(
            [this] { runDetached(startCapturing(), QStringLiteral("first run")); });
        _navigator->setFirst(_firstRun);
    }
}

AgentHome* CaptureDevShell::buildHome() {
    CaptureDevShellState* state = &_state;
    // Read once, at building; onAuthChanged() brings later changes. Signed out, the home gets an
    // empty due count rather than one that answers zero.
    const bool signedIn = state->auth() && state->auth()->signedIn();
    _home = new AgentHome(AgentHome::Inputs{
        .signedIn = signedIn,
        .openSurface = [state](const QString& surface) { state->openSurfaceRequest(surface); },
        .wordCount = [state] { return state->wordCount(); },
        .dueCount = signedIn ? HomeCounts::Count([state] { return state->dueCount(); })
                             : HomeCounts::Count(),
        .shortcuts = [state] { return state->shortcutDisplays(); },
    });
    return _home;
}

void CaptureDevShell::onAuthChanged() {
    // Before the home exists there is nothing to refresh, as buildHome() reads the sign-in itself.
    if (!_home || !_state.auth())
        return;
    CaptureDevShellState* state = &_state;
    const bool signedIn = _state.auth()->signedIn();
    _home->setSignedIn(
        signedIn, [state] { return state->wordCount(); },
        signedIn ? HomeCounts::Count([state] { return state->dueCount(); }) : HomeCounts::Count());
}

void CaptureDevShell::openSurface(SurfaceOpener opener) {
    // The review and settings openers come with their screens.
    if (opener == SurfaceOpener::wordBook)
        openWordBook();
}

void CaptureDevShell::openWordBook() {
    // All three are dereferenced below, so a request that comes before they exist is dropped, not
    // queued.
    if (!_state.api() || !_state.auth() || !_state.repository())
        return;
    // Back to the first page before pushing, so opening the word book twice leaves one screen
    // above it, not two.
    _navigator->popToFirst();
    auto* screen = new word_book::WordBookScreen(word_book::WordBookScreen::Options{
        .api = *_state.api(),
        .auth = *_state.auth(),
        .modals = *_modals,
        .snackBars = *_snackBars,
        .explanationLanguage = _state.explanationLanguage(),
        .localBook = std::make_shared<RepoWordBook>(*_state.repository()),
        .onClose = [this] { closeSurface(); },
        .captureShortcutDisplay = CaptureShortcutScope::displayOf(this),
    });
    // The options gave the shortcut text of this moment; the signal carries later changes. With
    // the screen as receiver, the connection ends when the screen is destroyed.
    if (CaptureShortcutScope* scope = CaptureShortcutScope::of(this))
        connect(scope, &CaptureShortcutScope::displayChanged, screen,
                &word_book::WordBookScreen::setCaptureShortcutDisplay);
    _navigator->push(screen, rootSurfaceRoute());
}

void CaptureDevShell::closeSurface() {
    _navigator->popToFirst();
    _state.hideWindow();
}

QCoro::Task<void> CaptureDevShell::startCapturing() {
    // The shell may be destroyed during the wait. `self` is then null and has to be tested before
    // _firstRun, which is a member of the shell. _firstRun is tested again because the home may
    // have replaced that page meanwhile.
    QPointer<CaptureDevShell> self = this;
    if (_firstRun)
        _firstRun->setBusy(true);
    co_await _state.completeFirstRun();
    if (self && _firstRun)
        _firstRun->setBusy(false);
}

} // namespace tarvelo
