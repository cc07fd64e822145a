/*
 * Tests Google sign-in from end to end on loopback: a fake browser receives the authorization
 * page, follows the redirect to the client's local listener, and the code is then exchanged at a
 * local token service for an ID token. The fixture ties one token service, one browser and one
 * client together. The browser's requests are finished by the test thread's event loop, while the
 * token service answers on its own thread, so a test has to keep the loop turning until the flow
 * ends. Each fake is steered through public members set beforehand and checked afterwards by what
 * it recorded.
 */
#include "platform/url_opener/url_opener.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/google_sign_in_client.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/auth/social_credentials.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using tarvelo::app_core::auth::AuthController;
using tarvelo::app_core::auth::googleIdToken;
using tarvelo::app_core::auth::GoogleSignInClient;
using tarvelo::app_core::auth::GoogleSignInError;
using tarvelo::app_core::auth::SocialSignInCanceled;
using tarvelo::app_core::auth::SocialSignInUnavailable;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

// Holds a slash so that escaping is exercised: it travels as %2F in the redirect and has to reach
// the token service as a plain slash again.
const QString kCode = QStringLiteral("4/P7q7W91a-oMsCeLvIaQm6bTrgtp7");

// Google's token service as far as the code exchange goes, on 127.0.0.1.
class TokenEndpoint {
public:
    TokenEndpoint() {
        // Runs on a server thread while the test may be calling requests(), hence the lock around
        // the record.
        _server.Post("/token",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         std::lock_guard lock(_mutex);
                         std::map<std::string, std::string> form;
                         // The parameters may repeat a key; the map keeps the last value. The form
                         // is recorded before the status is applied, so refused exchanges are
                         // counted too.
                         for (const auto& [key, value] : request.params)
                             form[key] = value;
                         _requests.push_back(form);
                         response.status = status;
                         response.set_content(body, "application/json");
                     });
        // Binding happens here rather than in the thread, so the port is known before anyone asks
        // for url().
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~TokenEndpoint() {
        // Stopping makes listen_after_bind return, which lets the join finish. The thread has to
        // be joined before the members go, since destroying a joinable std::thread terminates the
        // process.
        _server.stop();
        _thread.join();
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(_port)); }
    // Hands out a copy, so callers can look through it without holding the lock.
    std::vector<std::map<std::string, std::string>> requests() {
        std::lock_guard lock(_mutex);
        return _requests;
    }

    // Set before a flow starts.
    int status = 200;
    std::string body = R"({"access_token":"at","token_type":"Bearer","id_token":"id-token-1"})";

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    // Guarded by _mutex. One form per exchange in order of arrival, never cleared, so a test with
    // several flows has to compare sizes.
    std::vector<std::map<std::string, std::string>> _requests;
};

// A browser that goes straight to the redirect the consent page would send: with this
// attempt's state and a code, or as told.
class FollowingBrowser : public tarvelo::platform::UrlOpener {
public:
    // strayFirst: a request without this attempt's state reaches the redirect first, then
    // the consent.
    enum class Answer { consent, forgedState, strayFirst, declined, abandoned };

    // Only queues the redirect request and returns; the listener's answer comes in a later turn of
    // the event loop. The client therefore sees the page as opened before any answer can reach it.
    bool openUrl(const QUrl& url) override {
        // Recorded before the refusal below, so an empty list means that opening was not even
        // attempted.
        opened.append(url);
        if (!takesPages)
            return false;
        const QUrlQuery page(url);
        // The redirect address is itself percent-encoded inside the page's query and has to be
        // decoded fully before it parses as a URL.
        QUrl redirect(page.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery back;
        const QString state = page.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        switch (answer) {
        case Answer::strayFirst:
        case Answer::consent:
            // Replaces the slash by hand, giving 4%2FP7..., so that the listener has to decode the
            // value. The copy is needed because replace works in place and kCode is const.
            back.addQueryItem(QStringLiteral("code"),
                              QString(kCode).replace(u'/', QStringLiteral("%2F")));
            back.addQueryItem(QStringLiteral("state"), state);
            break;
        case Answer::forgedState:
            // The code is the good one here; only the state tells this answer from a real one.
            back.addQueryItem(QStringLiteral("code"), kCode);
            back.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
            break;
        case Answer::declined:
            back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
            back.addQueryItem(QStringLiteral("state"), state);
            break;
        case Answer::abandoned:
            // Takes the page but never answers, so the flow can end only by its time limit or by a
            // cancel.
            return true;
        }
        QUrl answered = redirect;
        answered.setQuery(back);
        if (answer != Answer::strayFirst) {
            follow(answered);
            return true;
        }
        QUrl stray = redirect;
        // Both values are foreign, so if the listener took this request for the answer, "planted"
        // would be the code in use.
        stray.setQuery(QStringLiteral("code=planted&state=someone-else"));
        QNetworkReply* reply = _network.get(QNetworkRequest(stray));
        // The consent is sent only after the stray request was answered in full. That fixes the
        // order and requires the listener to outlive the stray request.
        QObject::connect(reply, &QNetworkReply::finished, [this, reply, answered] {
            strayPage = QString::fromUtf8(reply->readAll());
            // The reply is the sender of the signal being handled, so it must not be deleted
            // directly here.
            reply->deleteLater();
            follow(answered);
        });
        return true;
    }

    void follow(const QUrl& url) {
        QNetworkReply* reply = _network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, [this, reply] {
            // A request that got no HTTP answer has no status attribute and yields 0, the same as
            // the initial value. Waiting for a non-zero status thus waits for a real page.
            pageStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            page = QString::fromUtf8(reply->readAll());
            reply->deleteLater();
        });
    }

    // Reads the first entry of the list. With no page opened, value(0) is an empty URL and the
    // query comes out empty instead of the access failing.
    QUrlQuery lastPage() const { return QUrlQuery(opened.value(0)); }
    QUrl redirectUri() const {
        return QUrl(lastPage().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    }

    Answer answer = Answer::consent;
    bool takesPages = true;
    QList<QUrl> opened;
    int pageStatus = 0;
    QString page;
    QString strayPage;

private:
    QNetworkAccessManager _network;
};

class GoogleSignInTest : public ::testing::Test {
protected:
    // The secret holds characters that a form body must escape: left raw, "+" would read as a
    // space, "%41" as "A", and "&" would end the field. The 300 ms limit bounds every flow in
    // which no usable answer arrives.
    GoogleSignInTest()
        : client(browser,
                 GoogleSignInClient::Options{
                     .authorizationUrl = QUrl(QStringLiteral("https://accounts.example.test/auth")),
                     .tokenUrl = endpoint.url(),
                     .clientSecret = QStringLiteral("desk+top%41&secret"),
                     .browserTimeLimit = 300ms,
                 }) {}

    // How googleIdToken ended: the token, or the kind of failure.
    QString outcome(QString clientId = QStringLiteral("client-1"),
                    QString serverClientId = QStringLiteral("server-1")) {
        // A flow that does not finish in time becomes a text no test expects, so a hang shows up
        // as a failed comparison.
        return awaitTask(describe(googleIdToken(client, clientId, serverClientId)))
            .value_or(QStringLiteral("<unfinished>"));
    }
    // Turns the exceptions of the awaited task into text that a table can compare. The task is
    // taken by value and so lives in this coroutine's frame until it ends. Exceptions of other
    // types pass through to the caller.
    static QCoro::Task<QString> describe(QCoro::Task<QString> task) {
        try {
            co_return QStringLiteral("token ") + co_await std::move(task);
        } catch (const SocialSignInCanceled&) {
            co_return QStringLiteral("canceled");
        } catch (const SocialSignInUnavailable&) {
            co_return QStringLiteral("unavailable");
        } catch (const GoogleSignInError& e) {
            co_return QStringLiteral("failed: ") + QString::fromStdString(e.what());
        }
    }

    // Order matters: the client's options call endpoint.url() and its constructor takes the
    // browser, so both have to be constructed before it.
    TokenEndpoint endpoint;
    FollowingBrowser browser;
    GoogleSignInClient client;
};

TEST_F(GoogleSignInTest, ConsentSignsInThroughTheBackendWithPkceAndState) {
    tarvelo::fake_backend::FakeBackend backend;
    auto api = tarvelo::testing::backendClientFor(backend.baseUrl());
    tarvelo::app_core::auth::MemorySessionStore store;
    AuthController controller({
        .api = *api,
        .sessionStore = store,
        .googleIdToken =
            [this] {
                return googleIdToken(client, QStringLiteral("client-1"),
                                     QStringLiteral("server-1"));
            },
    });

    awaitTask(controller.signInWithGoogle());

    // The message is evaluated only when the check fails, which is exactly when there is an error
    // to dereference.
    EXPECT_FALSE(controller.error().has_value()) << controller.error()->toStdString();
    // An assertion rather than an expectation, because the next line dereferences the account.
    ASSERT_TRUE(controller.signedIn());
    // The ID ends in id-token-1, the token in the token service's default body, which ties the
    // account to this exchange.
    EXPECT_EQ(controller.account()->id, QStringLiteral("google-id-token-1"));
    EXPECT_EQ(store.stored(), api->token());

    const QUrlQuery page = browser.lastPage();
    EXPECT_EQ(browser.opened.value(0).host(), QStringLiteral("accounts.example.test"));
    EXPECT_EQ(page.queryItemValue(QStringLiteral("client_id")), QStringLiteral("client-1"));
    EXPECT_EQ(page.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(page.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("openid email profile"));
    EXPECT_EQ(page.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_GE(page.queryItemValue(QStringLiteral("state")).size(), 32);
    const QUrl redirect = browser.redirectUri();
    EXPECT_EQ(redirect.scheme(), QStringLiteral("http"));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    // Sign-in can complete while the browser is still reading its page, so the page needs a wait
    // of its own.
    EXPECT_TRUE(waitUntil([&] { return browser.pageStatus != 0; }));
    EXPECT_EQ(browser.pageStatus, 200);

    const auto exchanges = endpoint.requests();
    ASSERT_EQ(exchanges.size(), 1u);
    // A mutable copy, since operator[] may insert. A missing field then reads as empty and fails
    // its comparison.
    auto form = exchanges[0];
    EXPECT_EQ(form["grant_type"], "authorization_code");
    EXPECT_EQ(QString::fromStdString(form["code"]), kCode);
    EXPECT_EQ(form["client_id"], "client-1");
    EXPECT_EQ(form["client_secret"], "desk+top%41&secret");
    // The exchange has to repeat the redirect address of the page exactly, port included.
    EXPECT_EQ(QString::fromStdString(form["redirect_uri"]), redirect.toString());
    const QByteArray verifier = QByteArray::fromStdString(form["code_verifier"]);
    // PKCE allows verifiers of 43 to 128 characters.
    EXPECT_GE(verifier.size(), 43);
    EXPECT_LE(verifier.size(), 128);
    // Recomputes the challenge from the verifier sent in the exchange. A SHA-256 hash has 32
    // bytes, which is 44 characters in Base64 with padding and 43 without it; the page must carry
    // the unpadded URL-safe form.
    const QByteArray challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_EQ(page.queryItemValue(QStringLiteral("code_challenge")).toLatin1(), challenge);

    // The listener went with the answer.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, redirect.port());
    EXPECT_FALSE(late.waitForConnected(1000));
}

TEST_F(GoogleSignInTest, OutcomesOfTheBrowserAndTheTokenService) {
    struct Case {
        const char* name;
        FollowingBrowser::Answer answer;
        bool takesPages;
        int tokenStatus;
        const char* tokenBody;
        const char* outcome;
        // Requests that reach the token service in this case. Zero shows that no code was sent on.
        std::size_t exchanges;
    };
    using A = FollowingBrowser::Answer;
    const char* granted = R"({"access_token":"at","id_token":"id-token-1"})";
    // "canceled" covers a decline as well as a wait that ran out. The two refusals differ: 401
    // invalid_client counts as unavailable, while 400 invalid_grant is a failure whose message
    // carries status and error. Either way one exchange is expected, so a refusal is not retried.
    const Case cases[] = {
        {"consent", A::consent, true, 200, granted, "token id-token-1", 1},
        // An answer without this attempt's state is never used; the wait goes on.
        {"only a forged state", A::forgedState, true, 200, granted, "canceled", 0},
        {"stray request before the consent", A::strayFirst, true, 200, granted, "token id-token-1",
         1},
        {"declined", A::declined, true, 200, granted, "canceled", 0},
        {"browser left open", A::abandoned, true, 200, granted, "canceled", 0},
        {"no browser", A::consent, false, 200, granted, "unavailable", 0},
        {"client refused", A::consent, true, 401, R"({"error":"invalid_client"})", "unavailable",
         1},
        {"code refused", A::consent, true, 400, R"({"error":"invalid_grant"})",
         "failed: Google's token service answered 400 invalid_grant", 1},
        {"no ID token", A::consent, true, 200, R"({"access_token":"at"})", "unavailable", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser.answer = c.answer;
        browser.takesPages = c.takesPages;
        endpoint.status = c.tokenStatus;
        endpoint.body = c.tokenBody;
        // The record grows across the cases, so each case counts only what it added.
        const std::size_t before = endpoint.requests().size();
        // Cleared so that text from an earlier case cannot satisfy the checks below.
        browser.strayPage.clear();
        browser.page.clear();
        EXPECT_EQ(outcome(), QString::fromUtf8(c.outcome));
        EXPECT_EQ(endpoint.requests().size() - before, c.exchanges);
        if (c.answer == A::strayFirst) {
            // Needs no wait: the consent that ended the flow was sent only after this page had
            // been read.
            EXPECT_TRUE(browser.strayPage.contains(QStringLiteral("does not belong")))
                << browser.strayPage.toStdString();
            EXPECT_TRUE(waitUntil([&] {
                return browser.page.contains(QStringLiteral("has the answer"));
            })) << browser.page.toStdString();
        }
    }
}

TEST_F(GoogleSignInTest, UnconfiguredClientIsUnavailableWithoutOpeningTheBrowser) {
    EXPECT_EQ(outcome(QString(), QString()), QStringLiteral("unavailable"));
    // A server client ID alone is not enough; the client ID itself has to be set.
    EXPECT_EQ(outcome(QString(), QStringLiteral("server-1")), QStringLiteral("unavailable"));
    EXPECT_TRUE(browser.opened.isEmpty());
    // A failed initialisation is tried again.
    EXPECT_EQ(outcome(), QStringLiteral("token id-token-1"));
}

TEST_F(GoogleSignInTest, ListenerAcceptsOnlyLoopbackConnections) {
    QHostAddress outside;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // Only IPv4 addresses are of use, as the listener's address is an IPv4 one. If several
        // qualify, the last is taken.
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            outside = address;
    }
    if (outside.isNull())
        GTEST_SKIP() << "this machine has no address besides loopback";
    browser.answer = FollowingBrowser::Answer::abandoned;
    // The port is read right after this call with no wait between, so the page must already be
    // open when the call returns. The empty server client ID does not prevent the flow from
    // starting.
    auto waiting = googleIdToken(client, QStringLiteral("client-1"), QString());
    const quint16 port = quint16(browser.redirectUri().port());
    ASSERT_NE(port, 0);

    QTcpSocket fromOutside;
    fromOutside.connectToHost(outside, port);
    // Blocks without turning the event loop, so the waiting flow cannot move on and close the
    // listener before the second attempt, even if this one takes longer than 300 ms.
    EXPECT_FALSE(fromOutside.waitForConnected(1000));
    QTcpSocket fromHere;
    fromHere.connectToHost(QHostAddress::LocalHost, port);
    // The counterpart to the refusal above: it shows that the port was open all along and that
    // only the address made the difference.
    EXPECT_TRUE(fromHere.waitForConnected(1000));
    EXPECT_EQ(awaitTask(describe(std::move(waiting))), QStringLiteral("canceled"));
}

} // namespace

namespace {

TEST_F(GoogleSignInTest, CancelEndsTheBrowserWaitAtOnceAndClosesTheListener) {
    // With a 60 s limit, an end within the 2 s allowed below can come only from the cancel, not
    // from the time limit.
    GoogleSignInClient patient(
        browser, GoogleSignInClient::Options{
                     .authorizationUrl = QUrl(QStringLiteral("https://accounts.example.test/auth")),
                     .tokenUrl = endpoint.url(),
                     .clientSecret = QString(),
                     .browserTimeLimit = 60s,
                 });
    browser.answer = FollowingBrowser::Answer::abandoned;
    tarvelo::fake_backend::FakeBackend backend;
    auto api = tarvelo::testing::backendClientFor(backend.baseUrl());
    tarvelo::app_core::auth::MemorySessionStore store;
    AuthController controller({
        .api = *api,
        .sessionStore = store,
        .googleIdToken =
            [&] { return googleIdToken(patient, QStringLiteral("client-1"), QString()); },
        .cancelGoogleSignIn = [&] { patient.cancel(); },
    });
    EXPECT_FALSE(controller.canCancelSignIn());

    auto signingIn = controller.signInWithGoogle();
    // Cancelling is tried only once the client reports the browser wait, so that this wait is what
    // gets interrupted.
    ASSERT_TRUE(waitUntil([&] { return patient.isWaitingForBrowser(); }));
    EXPECT_TRUE(controller.busy());
    EXPECT_TRUE(controller.canCancelSignIn());
    const quint16 port = quint16(browser.redirectUri().port());
    controller.cancelSignIn();
    EXPECT_TRUE(awaitTask(std::move(signingIn), 2s)) << "the wait went on";
    EXPECT_FALSE(controller.busy());
    // A cancel by the user ends the attempt without leaving an error to show.
    EXPECT_FALSE(controller.error().has_value());
    EXPECT_FALSE(controller.canCancelSignIn());
    EXPECT_FALSE(patient.isWaitingForBrowser());

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(1000)) << "the listener outlived the cancel";
}

} // namespace
