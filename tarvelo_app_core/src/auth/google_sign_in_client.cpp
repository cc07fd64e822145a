/*
 * Signs a user in to Google through their own browser and returns the account's ID token.
 * authenticate() makes a random state and PKCE verifier, starts a loopback listener, opens the
 * consent page and suspends until an answer carries that state, the time runs out or cancel() is
 * called. A matching answer's code then goes to exchange(), which posts it with the verifier to
 * the token endpoint and reads the token from the JSON reply. Browser answers and cancellation
 * both arrive through the signal browserReturned, and _canceled tells them apart. initialize() has
 * to succeed before authenticate() is called.
 */
#include "tarvelo_app_core/src/auth/google_sign_in_client.h"

#include "platform/reply_limits/reply_limits.h"
#include "tarvelo_text_rules/src/json_nesting.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <utility>
#include <vector>

namespace tarvelo::app_core::auth {

namespace {

using Code = GoogleSignInError::Code;

const QString kCallbackPath = QStringLiteral("oauth2/callback");
const QString kAnsweredPage =
    QStringLiteral("Tarvelo has the answer. You can close this tab and return to the app.");
const QString kNotOursPage = QStringLiteral(
    "This answer does not belong to the sign-in Tarvelo is waiting for. Start the sign-in again "
    "from Tarvelo if it does not go on.");
// The token service's answer is a few hundred bytes.
constexpr std::chrono::seconds kExchangeTimeLimit{30};
constexpr qint64 kExchangeSizeLimit = 8 * 1024 * 1024;
const QString kScopes = QStringLiteral("openid email profile");

// Uses the URL-safe alphabet and drops the padding: the 32 bytes of a SHA-256 hash become 43
// characters, the form PKCE requires for a challenge.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// `count` bytes from the system's secure source, base64url without padding.
QString randomText(int count) {
    // The length grows by a third: 24 bytes give a 32-character state and 48 bytes a 64-character
    // verifier, inside the 43 to 128 characters PKCE allows.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return base64Url(bytes);
}

QString pkceChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

// A missing key gives an empty string, so callers test for emptiness rather than presence.
QString callbackValue(const QVariantMap& values, const QString& key) {
    return values.value(key).toString();
}

// key=value pairs joined by "&", every value percent-encoded whole: a "+", "%" or "&" in
// a code or secret stays itself.
QString formEncoded(const std::vector<std::pair<QString, QString>>& pairs) {
    // Keys are written as they are and must need no encoding. A value such as "a+b&c" becomes
    // "a%2Bb%26c", so the result is plain ASCII.
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join(u'&');
}

// Sorts OAuth error names into this client's codes; an unknown name falls through to failed.
// exchange() narrows the result further.
Code codeForOAuthError(const QString& error) {
    if (error == QLatin1String("access_denied"))
        return Code::canceled;
    if (error == QLatin1String("invalid_client") || error == QLatin1String("unauthorized_client"))
        return Code::clientConfiguration;
    return Code::failed;
}

// The listener stays until the browser has its page, then goes; never deleted while it
// is still inside the signal that resumed us.
void retire(LoopbackCallbackListener* listener) {
    // The sockets are children of the listener, so deleting it at once would cut off a page still
    // being sent.
    listener->close();
    QTimer::singleShot(std::chrono::seconds(1), listener, &QObject::deleteLater);
}

} // namespace

GoogleSignInClient::GoogleSignInClient(platform::UrlOpener& browser, Options options,
                                       QObject* parent)
    : QObject(parent)
    , _browser(browser)
    , _options(std::move(options))
    , _network(new QNetworkAccessManager(this)) {}

GoogleSignInClient::~GoogleSignInClient() = default;

void GoogleSignInClient::initialize(const QString& clientId) {
    // Surrounding whitespace is removed before the check and before storing, so an identifier of
    // blanks is refused and an earlier one stays in force.
    if (clientId.trimmed().isEmpty())
        throw GoogleSignInError(Code::clientConfiguration,
                                "no Google OAuth client identifier is configured");
    _clientId = clientId.trimmed();
}

QCoro::Task<QString> GoogleSignInClient::authenticate() {
    if (!isInitialized())
        throw GoogleSignInError(Code::clientConfiguration, "the Google client is not initialised");
    // The client can be destroyed while this coroutine is suspended; the guarded pointer lets it
    // notice before touching a member again.
    QPointer<GoogleSignInClient> self(this);

    const QString state = randomText(24);
    // The verifier stays in this frame until the exchange. The browser sees just its hash, so a
    // code caught on the way back cannot be redeemed without it.
    const QString verifier = randomText(48);
    // A stray request is told so and the wait goes on.
    auto* listener = new LoopbackCallbackListener(
        kCallbackPath,
        [state](const QVariantMap& values) {
            // The state is captured by value because the listener outlives this coroutine's use of
            // it by a short while.
            return callbackValue(values, QStringLiteral("state")) == state ? kAnsweredPage
                                                                           : kNotOursPage;
        },
        _options.listenerLimits, this);
    if (!listener->listen()) {
        listener->deleteLater();
        throw GoogleSignInError(Code::failed, "cannot listen for the browser on 127.0.0.1");
    }
    // Forwarding into the client's own signal gives the wait below one thing to await, whether the
    // browser answers or cancel() is called.
    connect(listener, &LoopbackCallbackListener::callbackReceived, this,
            &GoogleSignInClient::browserReturned);
    // Read after listen(), since the port is part of the address. The same string goes to the
    // consent page and to the exchange, where OAuth requires the two to match.
    const QString redirectUri = listener->callback();

    QUrl page = _options.authorizationUrl;
    page.setQuery(formEncoded({{QStringLiteral("client_id"), _clientId},
                               {QStringLiteral("redirect_uri"), redirectUri},
                               {QStringLiteral("response_type"), QStringLiteral("code")},
                               {QStringLiteral("scope"), kScopes},
                               {QStringLiteral("state"), state},
                               {QStringLiteral("code_challenge"), pkceChallenge(verifier)},
                               {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}}),
                  QUrl::StrictMode);

    if (!_browser.openUrl(page)) {
        retire(listener);
        throw GoogleSignInError(Code::providerConfiguration, "no browser took the sign-in page");
    }
    // The listener runs on this thread, so the browser's answer cannot arrive before this.
    // Only an answer carrying this attempt's state ends the wait; nothing of another is used.
    const QDeadlineTimer deadline(_options.browserTimeLimit);
    std::optional<QVariantMap> values;
    // Cleared for each attempt: a flag left over from a canceled one would end the loop before its
    // first wait.
    _canceled = false;
    _waitingForBrowser = true;
    while (!values && !deadline.hasExpired() && !_canceled) {
        // Waits for what is left of the limit, not the whole of it: with five minutes allowed, a
        // stray answer after two leaves three. A timeout yields no values.
        values = co_await qCoro(this, &GoogleSignInClient::browserReturned,
                                std::chrono::milliseconds(deadline.remainingTime()));
        if (!self)
            throw GoogleSignInError(Code::failed, "the sign-in client went away");
        // A cancellation wins even over a valid answer that arrives before its queued signal. A
        // wrong or missing state discards the values and the loop waits again.
        if (_canceled || (values && callbackValue(*values, QStringLiteral("state")) != state))
            values.reset();
    }
    _waitingForBrowser = false;
    retire(listener);
    if (_canceled)
        throw GoogleSignInError(Code::canceled, "the sign-in was canceled");
    // Running out of time gives the same code as cancel(), with a different message.
    if (!values)
        throw GoogleSignInError(Code::canceled, "the browser did not come back in time");

    // Read after the state has matched, so a stray request cannot fail the attempt with an error
    // of its own.
    const QString error = callbackValue(*values, QStringLiteral("error"));
    if (!error.isEmpty())
        throw GoogleSignInError(codeForOAuthError(error),
                                "Google refused the sign-in: " + error.toStdString());
    const QString code = callbackValue(*values, QStringLiteral("code"));
    if (code.isEmpty())
        throw GoogleSignInError(Code::failed, "the browser's answer carried no code");
    co_return co_await exchange(code, verifier, redirectUri);
}

void GoogleSignInClient::cancel() {
    // Allows one queued signal per wait. Should it fire after that wait has ended, its empty
    // values carry no state and a newer attempt ignores them.
    if (!_waitingForBrowser || _canceled)
        return;
    _canceled = true;
    // Never inside the caller's own turn: the waiting coroutine resumes from the event loop.
    QTimer::singleShot(0, this, [this] { Q_EMIT browserReturned({}); });
}

// The strings are taken by value, so the coroutine frame owns them across the suspension.
QCoro::Task<QString> GoogleSignInClient::exchange(QString code, QString verifier,
                                                  QString redirectUri) {
    std::vector<std::pair<QString, QString>> form{
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), _clientId}};
    if (!_options.clientSecret.isEmpty())
        form.emplace_back(QStringLiteral("client_secret"), _options.clientSecret);
    form.emplace_back(QStringLiteral("redirect_uri"), redirectUri);
    form.emplace_back(QStringLiteral("code_verifier"), verifier);

    QNetworkRequest request(_options.tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    const QByteArray body = formEncoded(form).toLatin1();
    // The manager is a child of the client and the reply a child of the manager, so a null pointer
    // after the wait means the reply is gone too.
    QPointer<QNetworkAccessManager> network(_network);
    QNetworkReply* reply = _network->post(request, body);
    const platform::ReplyLimits limits(reply, kExchangeTimeLimit, kExchangeSizeLimit);
    co_await reply;
    if (!network)
        throw GoogleSignInError(Code::failed, "the sign-in client went away");
    // Deletion waits for the event loop, and nothing below suspends, so the reply can still be
    // read.
    reply->deleteLater();
    if (const std::optional<std::string> overrun = limits.overrun())
        throw GoogleSignInError(Code::failed, "Google's token service " + *overrun);

    // No status means no HTTP answer came at all. An error status such as 400 passes this check
    // and is handled with its JSON below.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw GoogleSignInError(Code::failed, "cannot reach Google's token service: " +
                                                  reply->errorString().toStdString());
    const QByteArray answerBytes = limits.body();
    // The nesting is checked before parsing; text that is too deep or not a JSON object becomes an
    // empty object.
    const QJsonObject answer =
        text_rules::jsonNestingWithin(std::string_view(answerBytes.constData(), answerBytes.size()))
            ? QJsonDocument::fromJson(answerBytes).object()
            : QJsonObject();
    const int httpStatus = status.toInt();
    if (httpStatus < 200 || httpStatus > 299) {
        const QString error = answer.value(QStringLiteral("error")).toString();
        // A refusal here is never reported as the user canceling: access_denied turns into failed.
        // A 400 with invalid_grant gives failed and "Google's token service answered 400
        // invalid_grant".
        throw GoogleSignInError(codeForOAuthError(error) == Code::clientConfiguration
                                    ? Code::clientConfiguration
                                    : Code::failed,
                                "Google's token service answered " + std::to_string(httpStatus) +
                                    (error.isEmpty() ? "" : " " + error.toStdString()));
    }
    co_return answer.value(QStringLiteral("id_token")).toString();
}

} // namespace tarvelo::app_core::auth
