/*
 * Runs the sign-in state as coroutines that change a few shared fields between waits. User-started
 * steps are bracketed by begin() and end(), which hold _busy so that they do not overlap; restore,
 * refreshAccount and claimRows run beside them and compare _epoch after a wait to drop outdated
 * answers. Since the controller can be destroyed during any wait, a step keeps a QPointer to it
 * and tests that before touching a member again. A new session passes through signedInWith() or
 * the success branch of restore(), and both then start the claim of owed words.
 */
#include "tarvelo_app_core/src/auth/auth_controller.h"

#include "tarvelo_api/src/errors.h"
#include "tarvelo_app_core/src/detached_task.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace tarvelo::app_core::auth {

namespace {

const QString kLeftAnAccountKey = QStringLiteral("tarvelo.auth.leftAnAccount");
const QString kCodeJustSent =
    QStringLiteral(u"A code was just sent — check your email or wait a moment.");
const QString kEmailUnavailable = QStringLiteral(u"Email sign-in isn’t available right now.");
const QString kInvalidEmail = QStringLiteral(u"Enter a valid email address.");
const QString kSendFailed = QStringLiteral(u"Couldn’t send the code — try again.");
const QString kSendOffline = QStringLiteral(u"Couldn’t send the code — check your connection.");
const QString kTooManyTries = QStringLiteral(u"Too many tries — request a new code.");
const QString kCodeExpired = QStringLiteral(u"That code expired — request a new one.");
const QString kCodeMismatch = QStringLiteral(u"That code didn’t match. Try again.");
const QString kVerifyOffline = QStringLiteral(u"Couldn’t verify the code — check your connection.");
const QString kSyncFailed = QStringLiteral(u"Couldn’t sync your words — try again.");
const QString kSyncOffline = QStringLiteral(u"Couldn’t sync your words — check your connection.");

const QString kAppleUnavailable =
    QStringLiteral(u"Apple sign-in isn’t set up on this build yet — use email for now.");
const QString kAppleUnverified =
    QStringLiteral(u"Apple sign-in couldn’t be verified — if it keeps failing, it isn’t fully "
                   u"set up yet, so use email for now.");
const QString kGoogleUnavailable =
    QStringLiteral(u"Google sign-in isn’t set up on this build yet — use email for now.");
const QString kGoogleUnverified =
    QStringLiteral(u"Google sign-in couldn’t be verified — if it keeps failing, it isn’t fully "
                   u"set up yet, so use email for now.");

} // namespace

// Does not notify; callers change the rest of the session state too and announce it all at once.
void AuthController::setLeftAnAccount(bool left) {
    _leftAnAccount = left;
    if (!_deps.userDefaults)
        return;
    // The key exists only while the flag is true, so a missing key reads as false at the next
    // start.
    if (left)
        _deps.userDefaults->setValue(kLeftAnAccountKey, true);
    else
        _deps.userDefaults->remove(kLeftAnAccountKey);
}

AuthController::AuthController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _restoreRetryPause(_deps.restoreRetryFirst) {
    // Read from _deps because the parameter has been moved from by now.
    _leftAnAccount = _deps.userDefaults && _deps.userDefaults->boolValue(kLeftAnAccountKey);
    // One timeout makes one try. A further one has to be scheduled again, with its own longer
    // pause.
    _restoreRetry.setSingleShot(true);
    connect(&_restoreRetry, &QTimer::timeout, this, [this] { restoreAgain(); });
    if (_deps.reachability) {
        connect(_deps.reachability, &platform::NetworkReachability::becameReachable, this, [this] {
            // Set when a restore got no verdict from the backend. Without it, each return of the
            // network would start a restore.
            if (!_restoreWhenReachable)
                return;
            // A network that is back deserves a quick answer, and the pauses start over.
            _restoreRetryPause = _deps.restoreRetryFirst;
            restoreAgain();
        });
    }
}

QCoro::Task<void> AuthController::restore() {
    QPointer<AuthController> self(this);
    // A sign-in or sign-out that completes meanwhile owns the session from then on.
    const int epoch = _epoch;
    _restoreWhenReachable = false;
    _restoreRetry.stop();
    // Cleared however this ends, also by a failure to clear a refused token.
    struct Running {
        // A QPointer, because this destructor also runs when the coroutine ends after the
        // controller is gone.
        QPointer<AuthController> controller;
        ~Running() {
            if (controller)
                controller->_restoring = false;
        }
    } running{self};
    _restoring = true;
    std::optional<QString> token;
    try {
        // An unreadable store leaves the app signed out and plans no further try, since the retry
        // flag was cleared above.
        token = co_await _deps.sessionStore.loadToken();
    } catch (...) {
        co_return;
    }
    if (!self || _epoch != epoch || !token || token->isEmpty())
        co_return;

    // Set before me() is asked, because the answer has to be about this token.
    _deps.api.setToken(*token);
    std::optional<api::Account> account;
    bool refused = false;
    try {
        account = co_await _deps.api.me();
    } catch (const api::ApiException& e) {
        refused = e.status() == 401 || e.status() == 403;
    } catch (...) {
    }
    // The client's token is left alone here: it may already belong to the newer session.
    if (!self || _epoch != epoch)
        co_return;
    if (account) {
        stopRestoreRetries();
        _account = std::move(account);
        // _account and _signedIn must be set before claimOwedWords(), as claimRows() checks both
        // before its first wait and would return at once.
        _signedIn = true;
        setLeftAnAccount(false);
        claimOwedWords();
    } else {
        // The app counts as signed out from here, so later requests must not carry the unconfirmed
        // token. The stored copy is a separate matter, decided below.
        _deps.api.setToken(std::nullopt);
        if (refused) {
            stopRestoreRetries();
            // A failure here leaves restore() as an exception and skips the notification.
            // restoreAgain() catches and logs it.
            co_await _deps.sessionStore.clear();
            if (!self)
                co_return;
        } else {
            // No answer is no verdict: an offline start or an outage must not sign the user
            // out for good.
            _restoreWhenReachable = true;
            scheduleRestoreRetry();
        }
    }
    notify();
}

QCoro::Task<void> AuthController::restoreAgain() {
    // The timer and the network signal can both lead here, so the conditions are checked again at
    // the moment of the try.
    if (_restoring || _signedIn || _disposed || !_restoreWhenReachable)
        co_return;
    // A sign-in under way writes the client's token and the store: the kept session waits.
    if (_busy) {
        scheduleRestoreRetry();
        co_return;
    }
    try {
        co_await restore();
    } catch (const std::exception& e) {
        qWarning("Tarvelo: restoring the session failed: %s", e.what());
    }
}

void AuthController::scheduleRestoreRetry() {
    if (_disposed)
        return;
    // Starting a running QTimer restarts it, so at most one try is pending. With the default
    // limits the pauses are 5, 10, 20, 40, 80 and 160 seconds, then 300, because 320 exceeds the
    // longest.
    _restoreRetry.start(_restoreRetryPause);
    _restoreRetryPause = std::min(_restoreRetryPause * 2, _deps.restoreRetryLongest);
}

void AuthController::stopRestoreRetries() {
    _restoreWhenReachable = false;
    _restoreRetry.stop();
    _restoreRetryPause = _deps.restoreRetryFirst;
}

QCoro::Task<void> AuthController::signInWithApple() {
    return socialSignIn(Provider::apple);
}

QCoro::Task<void> AuthController::signInWithGoogle() {
    return socialSignIn(Provider::google);
}

QCoro::Task<void> AuthController::socialSignIn(Provider provider) {
    // No wait lies between this check and begin(), so on the main thread two sign-ins cannot both
    // pass it.
    if (_busy)
        co_return;
    QPointer<AuthController> self(this);
    const bool apple = provider == Provider::apple;
    // Shown with the busy state: the browser wait starts at once.
    _waitingForGoogle = !apple && _deps.googleIdToken;
    begin();
    // Kept in a local until the controller is known to live.
    std::optional<QString> failure;
    try {
        const IdentityTokenProvider& provider =
            apple ? _deps.appleIdentityToken : _deps.googleIdToken;
        // Thrown into the handlers below, so a missing provider gives the same message as one that
        // reports itself unavailable.
        if (!provider)
            throw SocialSignInUnavailable();
        const QString credential = co_await provider();
        if (!self)
            co_return;
        // The browser wait is over, and cancelSignIn() has no effect from here on.
        _waitingForGoogle = false;
        // A conditional inside co_await miscompiles here: pick the call first.
        QCoro::Task<api::AuthSession> signingIn =
            apple ? _deps.api.signInWithApple(credential) : _deps.api.signInWithGoogle(credential);
        const api::AuthSession session = co_await std::move(signingIn);
        if (!self)
            co_return;
        // A token that cannot be saved does not undo the sign-in: the session holds for this run,
        // but the next start will not find this token.
        try {
            co_await _deps.sessionStore.saveToken(session.token);
        } catch (...) {
        }
        if (!self)
            co_return;
        signedInWith(session);
    } catch (const SocialSignInCanceled&) {
    } catch (const SocialSignInUnavailable&) {
        failure = apple ? kAppleUnavailable : kGoogleUnavailable;
    } catch (...) {
        failure = apple ? kAppleUnverified : kGoogleUnverified;
    }
    if (!self)
        co_return;
    // Also needed when the provider threw and the reset above was never reached.
    _waitingForGoogle = false;
    if (failure)
        _error = std::move(failure);
    end();
}

void AuthController::cancelSignIn() {
    // Only asks the provider to stop. The busy state ends in socialSignIn(), once its wait fails
    // as canceled.
    if (canCancelSignIn())
        _deps.cancelGoogleSignIn();
}

QCoro::Task<void> AuthController::startEmail(QString address) {
    if (_busy)
        co_return;
    QPointer<AuthController> self(this);
    // The trimmed form is also kept as _pendingEmail, so the code is later verified against
    // exactly the address it was sent to.
    const QString trimmed = text_rules::trimWhiteSpace(address);
    begin();
    std::optional<QString> failure;
    try {
        co_await _deps.api.startEmailSignIn(trimmed);
    } catch (const api::ApiException& e) {
        // The order matters: a 400 that carries email_unavailable must report the service as
        // unavailable, not the address as invalid.
        if (e.status() == 429)
            failure = kCodeJustSent;
        else if (e.error() == QLatin1String("email_unavailable"))
            failure = kEmailUnavailable;
        else if (e.status() == 400)
            failure = kInvalidEmail;
        else
            failure = kSendFailed;
    } catch (...) {
        failure = kSendOffline;
    }
    if (!self)
        co_return;
    if (failure) {
        _error = std::move(failure);
    } else {
        // Set only after the backend accepted the request, because verifyEmail() takes a pending
        // address as the sign that a code went out.
        _pendingEmail = trimmed;
        _codeSent = true;
    }
    end();
}

QCoro::Task<void> AuthController::verifyEmail(QString code) {
    if (_busy || !_pendingEmail)
        co_return;
    QPointer<AuthController> self(this);
    begin();
    std::optional<QString> failure;
    bool needsFreshCode = false;
    try {
        const api::AuthSession session =
            co_await _deps.api.verifyEmailCode(*_pendingEmail, text_rules::trimWhiteSpace(code));
        if (!self)
            co_return;
        // As in the social sign-in, a failed save costs the stored session but not the current
        // one.
        try {
            co_await _deps.sessionStore.saveToken(session.token);
        } catch (...) {
        }
        if (!self)
            co_return;
        signedInWith(session);
    } catch (const api::ApiException& e) {
        // Decides more than the message: a spent or expired code takes the user back to requesting
        // one, while a plain mismatch leaves _codeSent set for another try.
        needsFreshCode = e.needsFreshCode();
        if (needsFreshCode)
            failure =
                e.error() == QLatin1String("too_many_attempts") ? kTooManyTries : kCodeExpired;
        else
            failure = kCodeMismatch;
    } catch (...) {
        failure = kVerifyOffline;
    }
    if (!self)
        co_return;
    // _pendingEmail stays, so the address is still at hand for a new request.
    if (needsFreshCode)
        _codeSent = false;
    if (failure)
        _error = std::move(failure);
    end();
}

void AuthController::resetEmailFlow() {
    // resetEmail() does not notify, hence the explicit call below.
    resetEmail();
    _error.reset();
    notify();
}

QCoro::Task<void> AuthController::signOut() {
    if (_busy)
        co_return;
    QPointer<AuthController> self(this);
    begin();
    // The backend's answer does not matter: offline or refused, the session on this device ends
    // all the same.
    try {
        co_await _deps.api.signOut();
    } catch (...) {
    }
    if (!self)
        co_return;
    // Said by the session's end, which notifies.
    setLeftAnAccount(true);
    co_await endSession();
}

QCoro::Task<void> AuthController::deleteAccount() {
    QPointer<AuthController> self(this);
    // The user confirmed the deletion: it follows the step that runs, say a sync.
    while (_busy) {
        co_await qCoro(this, &AuthController::stepEnded);
        if (!self)
            co_return;
    }
    if (!_signedIn)
        throw AuthControllerSignedOut();
    // Copied before the request, because the id is still needed after the waits, when _account may
    // have changed.
    const std::optional<QString> accountId =
        hasAccountId() ? std::optional(_account->id) : std::nullopt;
    begin();
    std::exception_ptr failure;
    try {
        co_await _deps.api.deleteAccount();
    } catch (...) {
        failure = std::current_exception();
    }
    // The step is closed before the failure is passed on; otherwise _busy would stay set and block
    // later steps. The caller gets the exception even if the controller is gone.
    if (failure) {
        if (self)
            end();
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    // Reached only after the backend confirmed, so a failed deletion never costs local words.
    if (accountId && _deps.deleteAccountData) {
        try {
            _deps.deleteAccountData(*accountId);
        } catch (const std::exception& e) {
            qWarning("Tarvelo: the deleted account's local words could not be deleted: %s",
                     e.what());
        }
    }
    // Also ends the step that begin() opened above. The left-an-account flag is not set on this
    // path, unlike in signOut().
    co_await endSession();
}

void AuthController::applyAccount(api::Account account) {
    _account = std::move(account);
    // Makes a refreshAccount() that is already waiting drop its answer, which could predate this
    // change.
    ++_accountRevision;
    notify();
}

QCoro::Task<void> AuthController::refreshAccount() {
    if (!_signedIn)
        co_return;
    QPointer<AuthController> self(this);
    const int epoch = _epoch;
    const int revision = _accountRevision;
    std::optional<api::Account> account;
    try {
        account = co_await _deps.api.me();
    } catch (...) {
    }
    // The epoch catches a changed session, the revision a settings change within the same session.
    if (!self || !account || _epoch != epoch || !_signedIn || _accountRevision != revision)
        co_return;
    _account = std::move(account);
    notify();
}

QCoro::Task<void> AuthController::claimRows(std::vector<api::ClaimRow> rows) {
    // Does not look at _busy or set it: claims run in the background beside user steps and leave
    // _error alone.
    if (!_signedIn || !hasAccountId())
        co_return;
    QPointer<AuthController> self(this);
    const int epoch = _epoch;
    const QString accountId = _account->id;
    // Joined before the emptiness test, so a call with no rows of its own still sends what is
    // owed.
    rows = withOwedRows(std::move(rows), accountId);
    if (rows.empty())
        co_return;
    bool marked = false;
    try {
        const QString installId = co_await _deps.installId();
        if (!self)
            co_return;
        for (std::vector<api::ClaimRow>& batch : api::claimBatches(std::move(rows))) {
            // Tested before each batch too, because the wait for the install id or a callback may
            // have seen the session change. Rows must not go out under another account.
            if (_epoch != epoch)
                co_return;
            // The ids are taken while the batch is still whole; it is moved into the request next.
            if (_deps.onSyncAttempted)
                _deps.onSyncAttempted(rowIds(batch));
            const std::vector<api::ClaimResult> results =
                co_await _deps.api.claim(installId, std::move(batch));
            if (!self || _epoch != epoch)
                co_return;
            const QStringList accepted = acceptedIds(results);
            if (_deps.onSyncAccepted)
                _deps.onSyncAccepted(accepted);
            if (!accepted.isEmpty()) {
                // Marked batch by batch, so what was accepted stays recorded when a later batch
                // fails.
                _deps.markClaimed(accepted, accountId);
                marked = true;
            }
        }
    } catch (...) {
    }
    // Accepted rows change the count of words still to sync, so listeners are told even after a
    // partial claim.
    if (self && marked)
        notify();
}

std::vector<api::ClaimRow> AuthController::withOwedRows(std::vector<api::ClaimRow> rows,
                                                        const QString& accountId) const {
    if (!_deps.owedClaimRows)
        return rows;
    std::vector<api::ClaimRow> owed;
    try {
        owed = _deps.owedClaimRows(accountId);
    } catch (const std::exception& error) {
        qWarning("Tarvelo: the words a claim still owes could not be read: %s", error.what());
        // Unreadable owed words must not hold back the rows the caller gave.
        return rows;
    }
    QSet<QString> given;
    for (const api::ClaimRow& row : rows)
        given.insert(row.clientRowId);
    // A row in both lists is sent once, in the caller's version. Owed a, b and given b, c yield a,
    // b, c.
    std::erase_if(owed, [&](const api::ClaimRow& row) { return given.contains(row.clientRowId); });
    owed.insert(owed.end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
    return owed;
}

void AuthController::claimOwedWords() {
    // Not awaited, so signing in does not wait for the claim. With nothing owed, claimRows()
    // returns before sending.
    runDetached(claimRows({}), QStringLiteral("claiming the words a claim still owes"));
}

QCoro::Task<int> AuthController::syncLocalCaptures() {
    // Holds _busy for its whole run, unlike claimRows(). Sign-in and sign-out refuse to start and
    // deletion waits, so the batches need no epoch check.
    if (!_signedIn || _busy || !hasAccountId())
        co_return 0;
    QPointer<AuthController> self(this);
    const QString accountId = _account->id;
    int claimed = 0;
    std::optional<QString> failure;
    begin();
    try {
        std::vector<api::ClaimRow> rows = co_await _deps.collectClaimRows();
        if (!self)
            co_return claimed;
        if (!rows.empty()) {
            const QString installId = co_await _deps.installId();
            if (!self)
                co_return claimed;
            for (std::vector<api::ClaimRow>& batch : api::claimBatches(std::move(rows))) {
                if (_deps.onSyncAttempted)
                    _deps.onSyncAttempted(rowIds(batch));
                const std::vector<api::ClaimResult> results =
                    co_await _deps.api.claim(installId, std::move(batch));
                if (!self)
                    co_return claimed;
                const QStringList accepted = acceptedIds(results);
                if (_deps.onSyncAccepted)
                    _deps.onSyncAccepted(accepted);
                if (!accepted.isEmpty())
                    _deps.markClaimed(accepted, accountId);
                // Counted per batch: if two batches accept 3 and 2 rows and the third fails, the
                // answer is 5 and _error is set.
                claimed += int(accepted.size());
            }
        }
    } catch (const api::ApiException&) {
        failure = kSyncFailed;
    } catch (...) {
        failure = kSyncOffline;
    }
    if (!self)
        co_return claimed;
    if (failure)
        _error = std::move(failure);
    end();
    co_return claimed;
}

int AuthController::pendingAnonymousCount() const {
    return _signedIn && _deps.anonymousCount ? _deps.anonymousCount() : 0;
}

void AuthController::dispose() {
    _disposed = true;
    _restoreRetry.stop();
    // Only changed() is cut off. A deleteAccount() that waits for stepEnded() must still be woken.
    disconnect(this, &AuthController::changed, nullptr, nullptr);
}

QCoro::Task<void> AuthController::endSession() {
    QPointer<AuthController> self(this);
    // The session ends here even when the credential store cannot forget the token.
    try {
        co_await _deps.sessionStore.clear();
    } catch (...) {
    }
    if (!self)
        co_return;
    // Raised before end() notifies, so listeners see the new epoch, and background answers for the
    // old session are dropped.
    ++_epoch;
    stopRestoreRetries();
    _signedIn = false;
    _account.reset();
    resetEmail();
    // Closes the step its caller opened with begin(); callers must not end it again.
    end();
}

void AuthController::signedInWith(const api::AuthSession& session) {
    // Raised before claimOwedWords(), which remembers the epoch at its start and would otherwise
    // stop as outdated. Callers still have to call end(), which notifies.
    ++_epoch;
    stopRestoreRetries();
    _account = session.user;
    _signedIn = true;
    setLeftAnAccount(false);
    resetEmail();
    claimOwedWords();
}

void AuthController::begin() {
    _busy = true;
    // A new step clears the previous step's message at once, not when it succeeds.
    _error.reset();
    notify();
}

void AuthController::end() {
    // Cleared before both signals, so a listener or a waiting deleteAccount() finds the controller
    // free.
    _busy = false;
    notify();
    Q_EMIT stepEnded();
}

void AuthController::resetEmail() {
    _codeSent = false;
    _pendingEmail.reset();
}

void AuthController::notify() {
    if (!_disposed)
        Q_EMIT changed();
}

QStringList AuthController::acceptedIds(const std::vector<api::ClaimResult>& results) {
    QStringList ids;
    for (const api::ClaimResult& result : results) {
        if (result.accepted())
            ids << result.clientRowId;
    }
    return ids;
}

QStringList AuthController::rowIds(const std::vector<api::ClaimRow>& rows) {
    QStringList ids;
    for (const api::ClaimRow& row : rows)
        ids << row.clientRowId;
    return ids;
}

} // namespace tarvelo::app_core::auth
