#pragma once

#include "platform/url_opener/url_opener.h"
#include "tarvelo_app_core/src/auth/loopback_callback_listener.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

namespace tarvelo::app_core::auth {

// Why a Google sign-in did not produce a token.
class GoogleSignInError : public std::runtime_error {
public:
    enum class Code {
        // The user declined on the consent page, or left the browser past the time limit.
        canceled,
        // The client identifier or secret was refused or is missing.
        clientConfiguration,
        // The provider cannot be reached the way this build needs (no browser took the page).
        providerConfiguration,
        // Anything else: a refused redirect, a failed code exchange, no connection.
        failed,
    };

    GoogleSignInError(Code code, const std::string& message)
        : std::runtime_error(message)
        , _code(code) {}
    Code code() const { return _code; }

private:
    Code _code;
};

// Google sign-in for a desktop app: the consent page opens in the user's browser, which
// comes back to a one-time, bounded listener on 127.0.0.1 (never another interface); the answer
// must carry this attempt's state, and the code is exchanged with its PKCE verifier
// (S256) for the account's ID token. Main thread; one authentication at a time.
class GoogleSignInClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl authorizationUrl{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
        QUrl tokenUrl{QStringLiteral("https://oauth2.googleapis.com/token")};
        // Google gives installed apps a client secret that is sent with the code exchange.
        QString clientSecret;
        // How long the browser may take before the attempt counts as abandoned.
        std::chrono::milliseconds browserTimeLimit{std::chrono::minutes(5)};
        // What one connection to the loopback listener may send and how long it may take.
        LoopbackCallbackListener::Limits listenerLimits{};
    };

    // `browser` outlives the client.
    GoogleSignInClient(platform::UrlOpener& browser, Options options, QObject* parent = nullptr);
    ~GoogleSignInClient() override;

    bool isInitialized() const { return !_clientId.isEmpty(); }
    // The browser flow identifies the app by `clientId`, which becomes the ID token's
    // audience. Throws GoogleSignInError (clientConfiguration) when it is empty.
    void initialize(const QString& clientId);

    // Runs one interactive sign-in; answers the ID token, empty when the provider sent
    // none. Throws GoogleSignInError.
    QCoro::Task<QString> authenticate();
    // Whether an authentication waits for the browser to come back.
    bool isWaitingForBrowser() const { return _waitingForBrowser; }
    // Ends that wait on a later turn: the authentication fails as canceled. Does nothing
    // while none waits.
    void cancel();

Q_SIGNALS:
    // The browser came back with these values, or the wait was canceled (empty values).
    void browserReturned(const QVariantMap& values);

private:
    QCoro::Task<QString> exchange(QString code, QString verifier, QString redirectUri);

    platform::UrlOpener& _browser;
    Options _options;
    QNetworkAccessManager* _network;
    QString _clientId;
    bool _waitingForBrowser = false;
    bool _canceled = false;
};

} // namespace tarvelo::app_core::auth
