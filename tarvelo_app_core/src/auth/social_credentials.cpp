/*
 * Reduces the outcomes of a provider's sign-in to a token or to exceptions the caller can tell
 * apart, without the Google client's own error codes.
 */
#include "tarvelo_app_core/src/auth/social_credentials.h"

#include "tarvelo_app_core/src/auth/google_sign_in_client.h"

namespace tarvelo::app_core::auth {

QCoro::Task<QString> appleIdentityToken() {
    throw SocialSignInUnavailable();
    // The co_return makes this a coroutine, so the exception is kept in the task and reaches the
    // caller at its co_await, not at the call.
    co_return QString();
}

QCoro::Task<QString> googleIdToken(GoogleSignInClient& client, QString clientId,
                                   QString serverClientId) {
    if (clientId.isEmpty() && serverClientId.isEmpty())
        throw SocialSignInUnavailable();
    QString token;
    try {
        if (!client.isInitialized())
            client.initialize(clientId);
        token = co_await client.authenticate();
    } catch (const GoogleSignInError& e) {
        switch (e.code()) {
        case GoogleSignInError::Code::canceled:
            throw SocialSignInCanceled();
        case GoogleSignInError::Code::clientConfiguration:
        case GoogleSignInError::Code::providerConfiguration:
            throw SocialSignInUnavailable();
        case GoogleSignInError::Code::failed:
            // Rethrows the client's own error, which keeps its details.
            throw;
        }
        throw;
    }
    if (token.isEmpty())
        throw SocialSignInUnavailable();
    co_return token;
}

} // namespace tarvelo::app_core::auth
