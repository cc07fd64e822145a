#pragma once

#include "tarvelo_app_core/src/auth/session_store.h"

#include <chrono>
#include <memory>

namespace tarvelo::auth {

// The session token as one item of the user's credential store (the Secret Service),
// readable only in this user's session. Never falls back to a file: a store that cannot
// be reached fails each call with a log line, so the app stays signed out. A call still
// finishes when the store is destroyed while it waits. Main thread only.
class CredentialSessionStore : public app_core::auth::SessionStore {
public:
    // How long one credential-store job may take before it counts as failed (a locked
    // keyring may wait for a prompt that never comes).
    static constexpr std::chrono::milliseconds kJobLimit{10000};

    // Binds the item and moves a token left in the legacy file (by default "session.token"
    // in the module's data folder) into it. Never fails. `signOutMarker` (by default
    // "session.signed-out" beside it) notes a sign-out whose deletion failed.
    static QCoro::Task<std::unique_ptr<CredentialSessionStore>>
    open(QString legacyFile = legacyTokenFile(), QString signOutMarker = signOutMarkerFile());
    static QString legacyTokenFile();
    static QString signOutMarkerFile();

    // After a sign-out whose deletion failed, deletes the token first and answers none: a
    // token that should be gone never signs the user back in. Throws when that deletion
    // fails again.
    QCoro::Task<std::optional<QString>> loadToken() override;
    QCoro::Task<void> saveToken(QString token) override;
    // Also deletes a legacy token file that is still there. When the credential store
    // refuses, the marker file notes the sign-out for the next loadToken before it throws.
    QCoro::Task<void> clear() override;

private:
    CredentialSessionStore(QString legacyFile, QString signOutMarker);
    // Deletes the item; answers the failure, if any.
    QCoro::Task<std::optional<std::string>> deleteItem();

    QString _legacyFile;
    QString _signOutMarker;
};

} // namespace tarvelo::auth
