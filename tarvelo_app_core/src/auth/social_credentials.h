#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <stdexcept>

namespace tarvelo::app_core::auth {

class GoogleSignInClient;

// The user closed the provider's sign-in before it finished.
class SocialSignInCanceled : public std::runtime_error {
public:
    SocialSignInCanceled()
        : std::runtime_error("social sign-in canceled") {}
};

// The provider cannot be used in this build: not configured, not supported, or it gave no
// token.
class SocialSignInUnavailable : public std::runtime_error {
public:
    SocialSignInUnavailable()
        : std::runtime_error("social sign-in unavailable") {}
};

// Obtains one identity token from a sign-in provider. Fails with SocialSignInCanceled,
// SocialSignInUnavailable or any other exception.
using IdentityTokenProvider = std::function<QCoro::Task<QString>()>;

// Sign in with Apple has no client on this system: always SocialSignInUnavailable.
QCoro::Task<QString> appleIdentityToken();

// A Google ID token through `client`, which the caller keeps for the life of the process:
// it is initialised on the first call that gets that far, and again after an
// initialisation failed. The browser flow obtains the token for `clientId`;
// `serverClientId` only counts towards whether Google is configured at all. Unavailable
// when both are empty, when the client's configuration is refused or when no ID token
// came back; canceled when the user declined or left the browser; any other failure is
// passed on.
QCoro::Task<QString> googleIdToken(GoogleSignInClient& client, QString clientId,
                                   QString serverClientId);

} // namespace tarvelo::app_core::auth
