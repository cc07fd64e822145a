#pragma once

#include "platform/network_reachability/network_reachability.h"
#include "platform/user_defaults/user_defaults.h"
#include "tarvelo_api/src/account.h"
#include "tarvelo_api/src/claim.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_app_core/src/auth/session_store.h"
#include "tarvelo_app_core/src/auth/social_credentials.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvelo::app_core::auth {

// deleteAccount found no session to delete the account with, say because the step it waited
// for signed out. Nothing was sent and the account stays.
class AuthControllerSignedOut : public std::runtime_error {
public:
    AuthControllerSignedOut()
        : std::runtime_error("signed out before the account could be deleted") {}
};

// The user's sign-in state and account, and every step that changes them: restoring the
// stored session, social and e-mail sign-in, sign-out, deletion, account refresh and the
// claim of words saved on this device while signed out. Main thread only.
//
// Screens listen to changed(); it is emitted on the turn the state changed, never after
// dispose(). `epoch` grows on every completed sign-in, sign-out and deletion, so callers
// drop answers that belong to an earlier session. Knows nothing of the local store or the
// plug-in: the shell passes callbacks for those.
class AuthController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Both outlive the controller; the controller writes the client's token.
        api::TarveloApi& api;
        tarvelo::app_core::auth::SessionStore& sessionStore;
        // Every anonymous local word of this device as a claim row with its context.
        std::function<QCoro::Task<std::vector<api::ClaimRow>>()> collectClaimRows = {};
        std::function<QCoro::Task<QString>()> installId = {};
        // Marks those local rows as claimed by that account.
        std::function<void(const QStringList& clientRowIds, const QString& accountId)> markClaimed =
            {};
        // The local words an earlier claim for that account still owes, as claim rows; they
        // go with every claim and are sent at sign-in. May be left empty.
        std::function<std::vector<api::ClaimRow>(const QString& accountId)> owedClaimRows = {};
        std::function<int()> anonymousCount = {};
        // Deletes this computer's words claimed by that account, with their contexts and
        // cached explanations; called once the backend confirmed the account's deletion.
        std::function<void(const QString& accountId)> deleteAccountData = {};
        // Told before each claim batch is sent and after it with the rows accepted; may be
        // left empty.
        std::function<void(const QStringList& clientRowIds)> onSyncAttempted = {};
        std::function<void(const QStringList& clientRowIds)> onSyncAccepted = {};
        IdentityTokenProvider googleIdToken = {};
        // Ends the wait of a running googleIdToken, which then fails as canceled; may be
        // left empty.
        std::function<void()> cancelGoogleSignIn = {};
        IdentityTokenProvider appleIdentityToken = [] {
            return tarvelo::app_core::auth::appleIdentityToken();
        };
        // Tells when the network comes back, so a session kept through an offline start is
        // restored then; may be null. Outlives the controller.
        platform::NetworkReachability* reachability = nullptr;
        // Keeps leftAnAccount() across restarts; may be null. Outlives the controller.
        platform::UserDefaults* userDefaults = nullptr;
        // While the backend cannot be asked about the kept session, restore is tried again
        // after this pause, doubled after each try up to `restoreRetryLongest`.
        std::chrono::milliseconds restoreRetryFirst = std::chrono::seconds(5);
        std::chrono::milliseconds restoreRetryLongest = std::chrono::minutes(5);
    };

    explicit AuthController(Dependencies dependencies, QObject* parent = nullptr);

    bool busy() const { return _busy; }
    bool signedIn() const { return _signedIn; }
    int epoch() const { return _epoch; }
    const std::optional<api::Account>& account() const { return _account; }
    const std::optional<QString>& error() const { return _error; }
    bool codeSent() const { return _codeSent; }
    const std::optional<QString>& pendingEmail() const { return _pendingEmail; }
    bool disposed() const { return _disposed; }
    // The person signed out, in this run or an earlier one, and has not signed in since:
    // what they synced is kept in the account they left. False after an account deletion.
    bool leftAnAccount() const { return _leftAnAccount; }

    // Signs in with the stored token when the backend still accepts it, silently. Only a
    // refusal (401, 403) deletes the stored token; when the backend cannot be asked, the app
    // stays signed out for now, keeps the token and tries again when the network comes back
    // and after growing pauses, until it has a verdict or another session begins. Fails
    // only when deleting a refused token fails.
    QCoro::Task<void> restore();

    // Each of these does nothing while another user-started step runs (`busy`), and turns
    // every failure into `error`.
    QCoro::Task<void> signInWithApple();
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> startEmail(QString address);
    // Also does nothing before a code was sent.
    QCoro::Task<void> verifyEmail(QString code);
    QCoro::Task<void> signOut();
    // Passes the backend's failure on; the user then stays signed in. Once the backend
    // confirmed, the account's local words go too (a local failure only reaches the log:
    // the account is gone either way). Asked while another step runs, it waits for that
    // step to end first; AuthControllerSignedOut when no one is signed in by then.
    QCoro::Task<void> deleteAccount();

    // Back to the address step, without an error.
    void resetEmailFlow();
    // Whether a Google sign-in waits for the browser and can be canceled.
    bool canCancelSignIn() const { return _waitingForGoogle && _deps.cancelGoogleSignIn; }
    // Gives up that wait: the sign-in ends without an error, on a later turn.
    void cancelSignIn();

    // Replaces the account after a settings change; callers check `epoch` and `signedIn`
    // first.
    void applyAccount(api::Account account);
    // Fetches the account again while signed in; the answer is dropped when a sign-in,
    // sign-out or applyAccount came first. Failures are ignored.
    QCoro::Task<void> refreshAccount();

    // Claims the given local words, and those an earlier claim still owes, for the account
    // in batches; stops silently on any failure or when the session changed meanwhile.
    QCoro::Task<void> claimRows(std::vector<api::ClaimRow> rows);
    // Claims every anonymous local word; answers how many the backend accepted.
    QCoro::Task<int> syncLocalCaptures();
    // The anonymous local words still to sync; 0 while signed out.
    int pendingAnonymousCount() const;

    // Stops notifications for good; operations still running finish quietly.
    void dispose();

Q_SIGNALS:
    void changed();
    // A user-started step ended; also after dispose().
    void stepEnded();

private:
    void setLeftAnAccount(bool left);
    enum class Provider { apple, google };

    QCoro::Task<void> socialSignIn(Provider provider);
    // The restore that waited for the network or the pause; its failure only reaches the
    // log. Does nothing while a restore runs or once the session is settled.
    QCoro::Task<void> restoreAgain();
    // Could not ask the backend: the next try comes after the pause, which then doubles.
    void scheduleRestoreRetry();
    void stopRestoreRetries();
    void signedInWith(const api::AuthSession& session);
    // Starts the claim of the words owed to the account just signed in.
    void claimOwedWords();
    // `rows` with the owed rows it lacks before them: those are older.
    std::vector<api::ClaimRow> withOwedRows(std::vector<api::ClaimRow> rows,
                                            const QString& accountId) const;
    // Forgets the stored token and the signed-in state; the busy operation ends with it.
    QCoro::Task<void> endSession();
    void begin();
    void end();
    void resetEmail();
    void notify();
    bool hasAccountId() const { return _account && !_account->id.isEmpty(); }
    // Client row ids of the accepted results, in result order.
    static QStringList acceptedIds(const std::vector<api::ClaimResult>& results);
    static QStringList rowIds(const std::vector<api::ClaimRow>& rows);

    Dependencies _deps;
    bool _busy = false;
    bool _signedIn = false;
    bool _leftAnAccount = false;
    int _epoch = 0;
    std::optional<api::Account> _account;
    int _accountRevision = 0;
    std::optional<QString> _error;
    bool _codeSent = false;
    std::optional<QString> _pendingEmail;
    bool _disposed = false;
    bool _waitingForGoogle = false;
    // A restore could not reach the backend: the stored token waits for the network.
    bool _restoreWhenReachable = false;
    bool _restoring = false;
    QTimer _restoreRetry;
    std::chrono::milliseconds _restoreRetryPause;
};

} // namespace tarvelo::app_core::auth
