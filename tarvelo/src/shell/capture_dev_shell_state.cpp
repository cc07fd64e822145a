/*
 * Starts the app's services and owns them until dispose(). init() builds most of them in locals
 * across several waits, then publishes them and sets the onboarding flag, which turns the phase to
 * ready. From then on captures and overlay requests go from the host to the handlers, while
 * account, language and appearance changes go to the host. The shell follows through signals and
 * fetches its data through coroutines here. The services stay set after dispose(), so code that
 * uses members after a wait tests _disposed too.
 */
#include "tarvelo/src/shell/capture_dev_shell_state.h"

#include "capture_native/ui/capture_native.h"
#include "platform/network_reachability/system_network_reachability.h"
#include "platform/settings/app_settings.h"
#include "platform/url_opener/url_opener.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "tarvelo/src/auth/credential_session_store.h"
#include "tarvelo/src/backend/backend.h"
#include "tarvelo/src/capture_flow/capture_debug.h"
#include "tarvelo/src/capture_flow/capture_handlers.h"
#include "tarvelo/src/capture_flow/claim_rows.h"
#include "tarvelo/src/capture_flow/overlay_context_preview_controller.h"
#include "tarvelo/src/capture_flow/overlay_explanation_controller.h"
#include "tarvelo_api/src/errors.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/google_sign_in_client.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/design/app_info.h"
#include "tarvelo_app_core/src/detached_task.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tarvelo_app_core/src/reminders/reminder_scheduler.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <exception>

namespace tarvelo {

using app_core::runDetached;

namespace {

using app_core::auth::AuthController;
using platform::AppSettings;
using platform::Setting;

// The repository with the host's onboarding flag; without a repository, `error` says why
// it did not open (none when the start-up was abandoned).
struct OpenedStore {
    std::unique_ptr<CaptureRepository> repository;
    bool onboardingComplete = false;
    std::optional<QString> error;
};

// A repository opened by a start-up that then fails or is abandoned closes with it, so
// Retry never leaves a second one open.
QCoro::Task<OpenedStore> openStore(QCoro::Task<std::unique_ptr<CaptureRepository>> opening,
                                   std::function<bool()> gone) {
    OpenedStore store;
    try {
        std::unique_ptr<CaptureRepository> repository = co_await std::move(opening);
        if (gone())
            co_return store;
        // Read before store.repository is filled, so a repository in the result means the flag
        // beside it was really read and is not just the default false.
        store.onboardingComplete = co_await repository->native().onboardingComplete();
        store.repository = std::move(repository);
    } catch (const std::exception& error) {
        // An abandoned start-up reports no error and logs nothing; init() tests gone() before it
        // looks at the result.
        if (gone())
            co_return store;
        store.error = QString::fromUtf8(error.what());
        qWarning().noquote() << "Tarvelo: cannot open the local store:" << *store.error;
    }
    co_return store;
}

// Only a first run asks whether screen capture is allowed already.
QCoro::Task<OnboardingStep> firstOnboardingStep(capture_native::CaptureNative& native,
                                                bool onboardingComplete) {
    if (onboardingComplete)
        co_return OnboardingStep::howItWorks;
    const std::optional<bool> permitted =
        co_await app_core::logFailure(native.hasScreenRecordingPermission(),
                                      QStringLiteral("asking whether screen capture is allowed"));
    // No answer, as after a failed query, counts as no. A first run thus begins at permission
    // after a yes and at howItWorks otherwise.
    co_return permitted.value_or(false) ? OnboardingStep::permission : OnboardingStep::howItWorks;
}

// A failure here costs the metrics for this run, not the app.
QCoro::Task<void> startMetrics(CaptureRepository& repository, api::TarveloApi& api,
                               std::function<bool()> gone) {
    // The references point at locals of init(), which stay alive because init() awaits this task.
    // An unknown version does not stop the metrics; they start without one.
    const std::optional<app_core::AppVersionInfo> version = co_await app_core::tarveloAppVersion();
    if (gone())
        co_return;
    co_await app_core::logFailure(
        repository.startMetrics(api,
                                version ? std::optional<QString>(version->version) : std::nullopt),
        QStringLiteral("starting the metrics"));
}

void sendAppearanceMode(capture_native::CaptureNative& native, app_core::AppearanceMode mode) {
    runDetached(native.setAppearanceMode(app_core::appearanceModeName(mode)),
                QStringLiteral("sending the appearance to the host"));
}

QCoro::Task<std::unique_ptr<app_core::auth::SessionStore>> openCredentialStore() {
    co_return co_await auth::CredentialSessionStore::open();
}

} // namespace

CaptureDevShellState::CaptureDevShellState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , _deps(std::move(dependencies)) {
    // Only factories the caller left empty are filled. openRepository runs once per start-up
    // attempt, so a retry asks it for a new repository. systemIsDark gets no default here, as the
    // shell supplies it.
    if (!_deps.openRepository)
        _deps.openRepository = [] { return CaptureRepository::open(); };
    if (!_deps.openSessionStore)
        _deps.openSessionStore = openCredentialStore;
    if (!_deps.makeUserDefaults)
        _deps.makeUserDefaults = [] { return std::make_unique<platform::SettingsUserDefaults>(); };
    if (!_deps.makeReachability)
        _deps.makeReachability = [] {
            return std::make_unique<platform::SystemNetworkReachability>();
        };
}

CaptureDevShellState::~CaptureDevShellState() {
    dispose();
}

// _started stays set after a failed start-up, so a further call does nothing; retry() is the way
// to another attempt.
void CaptureDevShellState::start() {
    if (_started || _disposed)
        return;
    _started = true;
    runDetached(init(), QStringLiteral("start-up"));
}

// Acts only while a store error stands, which means the last start-up has ended. Clearing the
// error first takes phase() back to starting and makes a second call, as from a double click,
// return at once, so two start-ups never run side by side.
void CaptureDevShellState::retry() {
    if (_disposed || !_storeError)
        return;
    _storeError.reset();
    Q_EMIT changed();
    runDetached(init(), QStringLiteral("start-up"));
}

// Worked out on each call, not stored. An error wins. Otherwise a value in _onboardingDone means
// ready, false as much as true: false makes the shell show the first run, true the home. No value
// means start-up has not finished.
CaptureDevShellState::Phase CaptureDevShellState::phase() const {
    if (_storeError)
        return Phase::storeError;
    return _onboardingDone ? Phase::ready : Phase::starting;
}

QCoro::Task<void> CaptureDevShellState::init() {
    QPointer<CaptureDevShellState> self = this;
    // Captures `self` by reference, so this lambda and the copies given to openStore() and
    // startMetrics() work only while this coroutine's frame lives, which holds because both are
    // awaited here. `self` is tested first, since _disposed cannot be read from a destroyed
    // object.
    const auto gone = [&self] { return !self || self->_disposed; };

    OpenedStore store = co_await openStore(_deps.openRepository(), gone);
    // The same test follows each wait below: the object may have been disposed or destroyed
    // meanwhile, and its members must not be touched then.
    if (gone())
        co_return;
    if (!store.repository) {
        _storeError = store.error;
        Q_EMIT changed();
        co_return;
    }
    std::unique_ptr<CaptureRepository> repository = std::move(store.repository);
    // The stored appearance reaches the host before any screen is built, so the first
    // screen already has its colours.
    sendAppearanceMode(repository->native(), _deps.appearance.mode());
    const OnboardingStep initialStep =
        co_await firstOnboardingStep(repository->native(), store.onboardingComplete);
    if (gone())
        co_return;

    auto api = backend::buildTarveloApi(repository->native());
    co_await startMetrics(*repository, *api, gone);
    if (gone())
        co_return;
    // The controllers get references to objects still owned by locals. Moving the owning pointers
    // into members later does not move the objects, so the references stay valid. If start-up is
    // abandoned, the locals go in reverse order: controllers first, then the API client, then the
    // repository.
    auto explanation = std::make_unique<OverlayExplanationController>(
        *api, repository->native(), OverlayExplanationController::cacheReaderOver(*repository),
        OverlayExplanationController::cacheWriterOver(*repository));
    auto contextPreview =
        std::make_unique<OverlayContextPreviewController>(*api, repository->native());
    // Capture debugging comes before the capture stream opens.
    co_await app_core::logFailure(CaptureDebug::maybeEnable(repository->native()),
                                  QStringLiteral("enabling capture debugging"));
    if (gone())
        co_return;
    std::optional<std::unique_ptr<app_core::auth::SessionStore>> sessionStore =
        co_await app_core::logFailure(_deps.openSessionStore(),
                                      QStringLiteral("opening the session store"));
    if (gone())
        co_return;

    // Nothing below waits until the services are published.
    _api = std::move(api);
    _repository = std::move(repository);
    // Without a store the session lasts until the app quits.
    _sessionStore = sessionStore && *sessionStore
                        ? std::move(*sessionStore)
                        : std::make_unique<app_core::auth::MemorySessionStore>();
    _explanation = std::move(explanation);
    _contextPreview = std::move(contextPreview);
    // The sign-in controller comes before the capture handlers, which keep the one they
    // are given.
    buildSignIn();
    startCaptureHandlers();
    buildReminders();
    // The shell uses the services as soon as changed arrives, so this has to come after they are
    // built.
    announceStarted(store.onboardingComplete, initialStep);
    keepHostInStep();
}

// The controller's callbacks hold plain pointers to the repository and the Google client and must
// not run once those are gone; dispose() stops the controller before it closes the repository.
// Sign-in and cancel share one client, so cancel() reaches the client that googleIdToken uses.
void CaptureDevShellState::buildSignIn() {
    app_core::auth::GoogleSignInClient::Options googleOptions;
    googleOptions.clientSecret = AppSettings::value(Setting::GoogleClientSecret);
    _google = std::make_unique<app_core::auth::GoogleSignInClient>(_deps.urlOpener,
                                                                   std::move(googleOptions));
    CaptureRepository* repo = _repository.get();
    app_core::auth::GoogleSignInClient* google = _google.get();
    // A session kept through an offline start comes back with the network.
    _reachability = _deps.makeReachability();
    _userDefaults = _deps.makeUserDefaults();
    _auth = std::make_unique<AuthController>(AuthController::Dependencies{
        .api = *_api,
        .sessionStore = *_sessionStore,
        .collectClaimRows = [repo]() -> QCoro::Task<std::vector<api::ClaimRow>> {
            co_return collectClaimRows(*repo);
        },
        .installId = [repo] { return repo->native().installId(); },
        .markClaimed = [repo](const QStringList& ids,
                              const QString& accountId) { repo->markClaimed(ids, accountId); },
        .owedClaimRows =
            [repo](const QString& accountId) { return owedClaimRows(*repo, accountId); },
        .anonymousCount =
            [repo] {
                // A count that cannot be read becomes 0, so the exception does not pass into the
                // sign-in controller.
                try {
                    return repo->anonymousWordCount({});
                } catch (const std::exception&) {
                    return 0;
                }
            },
        .deleteAccountData =
            [repo](const QString& accountId) { repo->deleteAccountWords(accountId); },
        .onSyncAttempted =
            [repo](const QStringList& ids) {
                // There may be no recorder; the sync then goes unrecorded.
                if (metrics::MetricsRecorder* recorder = repo->metrics())
                    recorder->recordSyncAttempted(ids);
            },
        .onSyncAccepted =
            [repo](const QStringList& ids) {
                if (metrics::MetricsRecorder* recorder = repo->metrics())
                    recorder->recordSyncAccepted(ids);
            },
        .googleIdToken =
            [google] {
                // The client ids are read from the settings at each sign-in, not when the
                // controller is built.
                return app_core::auth::googleIdToken(
                    *google, AppSettings::value(Setting::GoogleClientId),
                    AppSettings::value(Setting::GoogleServerClientId));
            },
        .cancelGoogleSignIn = [google] { google->cancel(); },
        .reachability = _reachability.get(),
        .userDefaults = _userDefaults.get(),
    });
}

// The order matters: the handlers take _auth, and subscribe() captures a pointer to the handlers,
// so both must exist by then. Restoring the session runs detached; start-up does not wait for it,
// and the home can appear signed out until the controller reports a change.
void CaptureDevShellState::startCaptureHandlers() {
    _handlers = std::make_unique<CaptureHandlers>(CaptureHandlers::Dependencies{
        .repository = *_repository,
        .explanation = *_explanation,
        .languagePrefs = _deps.languagePrefs,
        .appearance = _deps.appearance,
        .systemIsDark = _deps.systemIsDark,
        .contextPreview = _contextPreview.get(),
        .auth = _auth.get(),
    });
    subscribe();
    runDetached(_auth->restore(), QStringLiteral("restoring the session"));
}

// Words and the current time are passed as callbacks, so the scheduler can ask for them anew
// instead of working from values fixed at start-up.
void CaptureDevShellState::buildReminders() {
    _remindersGateway = std::make_unique<NativeRemindersGateway>(_repository->native());
    api::TarveloApi* client = _api.get();
    _reminderScheduler = std::make_unique<app_core::reminders::ReminderScheduler>(
        *_remindersGateway, [client] { return client->listWords(); },
        [] { return QDateTime::currentDateTime(); });
}

void CaptureDevShellState::announceStarted(bool onboardingComplete, OnboardingStep initialStep) {
    // Both are set before changed goes out, because the shell reads them in its handler to choose
    // and build the first page.
    _onboardingDone = onboardingComplete;
    _initialStep = initialStep;
    qInfo().noquote() << QStringLiteral("Tarvelo: started; onboarding %1")
                             .arg(onboardingComplete ? QStringLiteral("complete")
                                                     : QStringLiteral("not complete"));
    Q_EMIT changed();
}

void CaptureDevShellState::keepHostInStep() {
    _listeners << connect(&_deps.appearance, &app_core::AppearanceController::changed, this,
                          &CaptureDevShellState::pushAppearanceMode);
    // The learning language is worked out from the account as well as the preferences, so a
    // sign-in or sign-out can change it just as it changes the reminders.
    _listeners << connect(_auth.get(), &AuthController::changed, this, [this] {
        syncReminders(false);
        pushLearningLanguage();
    });
    _listeners << connect(&_deps.languagePrefs, &app_core::LanguagePrefsController::changed, this,
                          &CaptureDevShellState::pushLearningLanguage);
    // The session is already being restored, so the account may have changed before the listeners
    // above existed. These calls pass on the present state once, also when no change follows.
    syncReminders(false);
    pushLearningLanguage();
    runDetached(refreshCaptureShortcutDisplay(), QStringLiteral("reading the capture shortcut"));
}

// Capture results come from the stream that captures() returns; overlay requests, saves and
// requests to show something come from the platform object. The lambdas keep a plain pointer to
// the handlers, so each connection is collected for dispose() to cut.
void CaptureDevShellState::subscribe() {
    capture_native::CaptureNative& native = _repository->native();
    capture_native::CaptureNativePlatform& platform = native.platform();
    CaptureHandlers* handlers = _handlers.get();
    _captures = native.captures();
    _subscriptions << connect(
        _captures.get(), &capture_native::CaptureStream::capture, this,
        [handlers](const capture_core::CaptureResult& result) { handlers->onCapture(result); });
    _subscriptions << connect(
        _captures.get(), &capture_native::CaptureStream::failed, this,
        [handlers](const QString& error) { handlers->onCaptureFailed(error); });
    _subscriptions << connect(
        &platform, &capture_native::CaptureNativePlatform::overlayExplainRequested, this,
        [handlers](const capture_native::protocol::OverlayExplainRequest& request) {
            handlers->onExplainRequest(request);
        });
    _subscriptions << connect(
        &platform, &capture_native::CaptureNativePlatform::overlayContextPreviewRequested, this,
        [handlers](const capture_native::protocol::OverlayContextPreviewRequest& request) {
            handlers->onContextPreviewRequest(request);
        });
    // Goes through applySavedCapture() and not straight to the handlers, because wordSaved has to
    // follow once they are done.
    _subscriptions << connect(&platform, &capture_native::CaptureNativePlatform::captureSaved, this,
                              [this](const capture_native::SavedRef& saved) {
                                  runDetached(applySavedCapture(saved),
                                              QStringLiteral("applying a saved capture"));
                              });
    _subscriptions << connect(&platform,
                              &capture_native::CaptureNativePlatform::showOnboardingRequested, this,
                              &CaptureDevShellState::openReplayOnboarding);
    _subscriptions << connect(&platform,
                              &capture_native::CaptureNativePlatform::showSurfaceRequested, this,
                              &CaptureDevShellState::openSurfaceRequest);
}

// `saved` is taken by value because the signal's reference can end while this coroutine still
// waits. wordSaved goes out only after the handlers finish, so the home's counts and an open Word
// Book reload after the save was applied. An exception from the handlers skips the signal.
QCoro::Task<void> CaptureDevShellState::applySavedCapture(capture_native::SavedRef saved) {
    QPointer<CaptureDevShellState> self = this;
    co_await _handlers->onCaptureSaved(std::move(saved));
    if (self && !_disposed)
        Q_EMIT wordSaved();
}

// Cuts the sources before what they feed: first the host's signals and the capture stream, then
// the listeners, then the controllers, so no signal reaches a controller that has been shut down.
// The repository closes last, as the controllers work with it. The shell calls this before the
// destructor does, and the second call returns at once.
void CaptureDevShellState::dispose() {
    if (_disposed)
        return;
    // Set before anything is taken down, so a handler or coroutine that runs meanwhile already
    // sees it.
    _disposed = true;
    for (const QMetaObject::Connection& connection : std::as_const(_subscriptions))
        disconnect(connection);
    _subscriptions.clear();
    // Closes the host's snapshot stream.
    _captures.reset();
    for (const QMetaObject::Connection& connection : std::as_const(_listeners))
        disconnect(connection);
    _listeners.clear();
    if (_auth)
        _auth->dispose();
    if (_explanation)
        _explanation->dispose();
    if (_contextPreview)
        _contextPreview->dispose();
    // Closed but not reset: _repository stays non-null, so a null test alone does not tell whether
    // the store is still open.
    if (_repository)
        _repository->close();
}

void CaptureDevShellState::pushAppearanceMode() {
    if (!_repository || _disposed)
        return;
    sendAppearanceMode(_repository->native(), _deps.appearance.mode());
}

// Runs on each account or preference change, which may leave the language as it was, so a value
// equal to the last one is not sent again: "de", "de", "fr" makes two calls to the host.
void CaptureDevShellState::pushLearningLanguage() {
    if (!_repository || _disposed)
        return;
    const QString language = currentLearningLanguage(_auth.get(), _deps.languagePrefs);
    if (language == _sentLearningLanguage)
        return;
    // Noted before the host answers, so a further change during the send is compared with the
    // newest value.
    _sentLearningLanguage = language;
    runDetached(_repository->native().setLearningLanguage(language),
                QStringLiteral("sending the learning language to the host"));
}

// Does nothing until buildReminders() has run, so early surface requests from the host pass
// through without a sync.
void CaptureDevShellState::syncReminders(bool force) {
    if (!_reminderScheduler || !_auth || _disposed)
        return;
    runDetached(_reminderScheduler->sync(_auth->account(), _auth->signedIn(), force),
                QStringLiteral("syncing the reminders"));
}

void CaptureDevShellState::openReplayOnboarding() {
    // `!= true` also holds when there is no value, so requests are dropped during start-up as well
    // as during the first run.
    if (_disposed || !_repository || !_auth || _onboardingDone != true)
        return;
    Q_EMIT replayOnboardingRequested();
}

// Serves both the home's rows and the host's showSurfaceRequested. The reminders are synced with
// `force` set even if no surface opens in the end. routeSurfaceRequest() makes the choice, and no
// value from it drops the request.
void CaptureDevShellState::openSurfaceRequest(const QString& surface) {
    if (_disposed)
        return;
    syncReminders(true);
    const bool haveRepository = _repository != nullptr;
    // The two screen recording fields say whether the host can be asked, not whether the
    // permission is granted: both are true as soon as a repository exists.
    const std::optional<SurfaceOpener> opener = routeSurfaceRequest(SurfaceRequest{
        .surface = surface,
        .onboardingDone = _onboardingDone == true,
        .servicesReady = _auth && haveRepository,
        .hasAuth = _auth != nullptr,
        .hasScreenRecordingPermission = haveRepository,
        .hasOpenScreenRecordingSettings = haveRepository,
    });
    if (opener)
        Q_EMIT surfaceOpened(*opener);
}

// The account's language wins over the local preferences. With "de" on the account and "en" in the
// preferences this gives "de"; with no account, or an empty language on it, "en".
QString CaptureDevShellState::explanationLanguage() const {
    if (_auth && _auth->account() && !_auth->account()->explanationLanguage.isEmpty())
        return _auth->account()->explanationLanguage;
    return _deps.languagePrefs.effectiveExplanationLanguage();
}

void CaptureDevShellState::finishOnboarding() {
    // Goes on only when the value is false. No value (start-up not finished) and true both return,
    // so a second call neither emits changed nor hides the window again.
    if (_disposed || _onboardingDone != false)
        return;
    _onboardingDone = true;
    Q_EMIT changed();
    hideWindow();
}

// Each callback looks up its target through `self` when it is called, not when it is made, so one
// kept longer than the state fails with the shutting-down error instead of using a destroyed
// object.
onboarding::OnboardingDependencies CaptureDevShellState::onboardingDependencies() {
    QPointer<CaptureDevShellState> self = this;
    // Each call returns the plug-in client's task at once, so no callback is needed after
    // its first suspension.
    const auto native = [self]() -> capture_native::CaptureNative* {
        return self && self->_repository ? &self->_repository->native() : nullptr;
    };
    const auto gone = [] {
        return std::make_exception_ptr(std::runtime_error("the app is shutting down"));
    };
    return {
        .checkPermission = [native, gone]() -> QCoro::Task<bool> {
            // A plain return, not co_return: the lambda is no coroutine, so the exception below
            // leaves the call itself and is not stored in a task. The other callbacks work alike.
            if (auto* client = native())
                return client->hasScreenRecordingPermission();
            std::rethrow_exception(gone());
        },
        .requestPermission = [native, gone]() -> QCoro::Task<bool> {
            if (auto* client = native())
                return client->requestScreenRecordingPermission();
            std::rethrow_exception(gone());
        },
        .openSettings = [native, gone]() -> QCoro::Task<void> {
            if (auto* client = native())
                return client->openScreenRecordingSettings();
            std::rethrow_exception(gone());
        },
        .complete = [native, gone]() -> QCoro::Task<void> {
            if (auto* client = native())
                return client->completeOnboarding();
            std::rethrow_exception(gone());
        },
        .applyLanguages = [self, gone](app_core::LanguagePrefs prefs) -> QCoro::Task<void> {
            if (self)
                return self->applyOnboardingLanguages(std::move(prefs));
            std::rethrow_exception(gone());
        },
        .loadShortcutRoute = [native,
                              gone]() -> QCoro::Task<capture_native::protocol::ShortcutRoute> {
            if (auto* client = native())
                return client->shortcutRoute();
            std::rethrow_exception(gone());
        },
    };
}

// The preferences are set locally first, without a wait, so the choice holds even when signed out
// or when the account update fails. Only then is the account changed, and its new version applied
// if the session is still the same.
QCoro::Task<void> CaptureDevShellState::applyOnboardingLanguages(app_core::LanguagePrefs prefs) {
    _deps.languagePrefs.setAll(prefs);
    if (_disposed || !_auth || !_auth->signedIn() || !_api)
        co_return;
    QPointer<CaptureDevShellState> self = this;
    // Marks the session the update belongs to. If it reads 3 here and 4 after the wait, the reply
    // is for an earlier session and is not applied.
    const int epoch = _auth->epoch();
    api::TarveloApi::AccountChanges changes;
    changes.learningLanguage = prefs.learningLanguage;
    // One of the two is set, never both: either the explanations follow the learning language, or
    // they have a language of their own.
    if (prefs.explanationFollowsLearning)
        changes.explanationFollowsLearning = true;
    else
        changes.explanationLanguage = prefs.explanationLanguage;
    std::optional<api::Account> account;
    // Kept for later because C++ allows no co_await inside a catch block, and a 401 needs
    // signOut() awaited.
    std::exception_ptr failure;
    bool unauthorized = false;
    try {
        account = co_await _api->updateAccount(std::move(changes));
    } catch (const api::ApiException& e) {
        failure = std::current_exception();
        unauthorized = e.status() == 401;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A 401 means the server did not accept the session, so it is ended here too. The failure
        // is rethrown afterwards in either case, so the caller still learns that the update did
        // not succeed.
        if (unauthorized && self && !_disposed && _auth)
            co_await _auth->signOut();
        std::rethrow_exception(failure);
    }
    if (!self || _disposed || !_auth || _auth->epoch() != epoch || !_auth->signedIn())
        co_return;
    // `account` has a value here, as the paths that leave it empty have rethrown above.
    _auth->applyAccount(*account);
}

void CaptureDevShellState::launchPrivacyInfo() {
    const QUrl page(platform::AppSettings::value(platform::Setting::PrivacyUrl));
    // A page that does not open leaves only a warning; the caller is not told.
    if (!_deps.urlOpener.openUrl(page))
        qWarning("Tarvelo: the privacy page did not open");
}

// Runs detached, so callers go on without waiting for the host. Does nothing before start-up has
// published the repository or after dispose().
void CaptureDevShellState::hideWindow() {
    if (_repository && !_disposed)
        runDetached(_repository->native().hideWindow(), QStringLiteral("hiding the window"));
}

// Signed in, the words come from the API and those with deletedAt are left out: five words, two of
// them deleted, give 3. Signed out, the local store counts. Failures pass to the caller. No member
// is used after the wait, so no check for a destroyed object is needed.
QCoro::Task<qint64> CaptureDevShellState::wordCount() {
    if (!_repository || !_auth)
        co_return 0;
    if (_auth->signedIn()) {
        const std::vector<api::Word> words = co_await _api->listWords();
        qint64 kept = 0;
        for (const api::Word& word : words)
            kept += word.deletedAt ? 0 : 1;
        co_return kept;
    }
    co_return qint64(_repository->anonymousWordCount({}));
}

// Does not test the signed-in state itself; the shell gives the home this callback only while
// signed in.
QCoro::Task<qint64> CaptureDevShellState::dueCount() {
    if (!_api)
        co_return 0;
    const api::DueReviews due = co_await _api->dueReviews();
    co_return due.dueCount;
}

QCoro::Task<QMap<QString, QString>> CaptureDevShellState::shortcutDisplays() {
    QMap<QString, QString> displays;
    if (!_repository)
        co_return displays;
    const QList<capture_native::TarveloShortcut> shortcuts =
        co_await _repository->native().shortcuts();
    // Keyed by action, so if two entries shared one, the later display would replace the earlier.
    for (const capture_native::TarveloShortcut& shortcut : shortcuts)
        displays.insert(shortcut.action, shortcut.display);
    co_return displays;
}

QCoro::Task<void> CaptureDevShellState::refreshCaptureShortcutDisplay() {
    if (!_repository)
        co_return;
    QPointer<CaptureDevShellState> self = this;
    QList<capture_native::TarveloShortcut> shortcuts;
    try {
        // If this read fails, the setter is not called and the text shown so far stays.
        shortcuts = co_await _repository->native().shortcuts();
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || _disposed || !_deps.setCaptureShortcutDisplay)
        co_return;
    // The first "capture" entry decides and the rest are ignored; a list without one leaves the
    // shown text as it is.
    for (const capture_native::TarveloShortcut& shortcut : shortcuts) {
        if (shortcut.action == QLatin1String("capture")) {
            _deps.setCaptureShortcutDisplay(shortcut.display);
            co_return;
        }
    }
}

} // namespace tarvelo
