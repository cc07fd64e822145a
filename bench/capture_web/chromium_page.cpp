/*
 * Starts a Chromium process on a throwaway profile, reads the DevTools port it picked, asks that
 * port over HTTP for the page's WebSocket address and then exchanges JSON messages over that
 * socket. The constructor takes these steps in order, since each needs the result of the one
 * before, and returns only once the page has loaded. After that a script goes through `evaluate`
 * to `command`, which holds the caller in a local event loop until the reply with its own id
 * arrives. Other Qt events are handled during such a wait. A step that fails or runs out of time
 * ends in std::runtime_error.
 */
#include "bench/capture_web/chromium_page.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThread>
#include <stdexcept>
#include <unistd.h>

namespace tarvelo::bench {
namespace {

// Bounds one step, not the whole start: the port, the page list, the connection and the loading
// each get their own 30 seconds.
constexpr int startSeconds = 30;
constexpr int commandSeconds = 30;

// Being noreturn lets `chromiumProgram` end in a call to it without a return value.
[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString chromiumProgram() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    fail(QStringLiteral("chromium is not installed (scripts/install-deps --web-bench)"));
}

// Waits in an event loop until `done` holds or the deadline passes.
bool waitFor(const std::function<bool()>& done, int seconds) {
    QDeadlineTimer deadline(seconds * 1000);
    // The condition is tested before the deadline, so one that already holds succeeds even when no
    // time is left.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Socket messages and network replies are delivered by the event loop, so without this
        // call the conditions waited for would never come true. The short sleep after it keeps the
        // loop from spinning when no event is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

ChromiumPage::ChromiumPage(const Options& options) {
    if (!_profile.isValid())
        fail(QStringLiteral("no temporary profile folder"));
    // Port 0: Chromium picks a free port and names it in DevToolsActivePort in the profile.
    QStringList arguments{
        QStringLiteral("--user-data-dir=") + _profile.path(),
        QStringLiteral("--remote-debugging-address=127.0.0.1"),
        QStringLiteral("--remote-debugging-port=0"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-extensions"),
        QStringLiteral("--disable-features=Translate,MediaRouter"),
        QStringLiteral("--hide-scrollbars"),
        QStringLiteral("--window-position=0,0"),
        QStringLiteral("--window-size=%1,%2")
            .arg(options.windowSize.width())
            .arg(options.windowSize.height()),
        QStringLiteral("--force-device-scale-factor=%1").arg(options.zoom),
        QStringLiteral("--app=") + options.url,
    };
    // Chromium's sandbox refuses to run as root; --test-type keeps the warning bar about it,
    // which would push the page down, away.
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox") << QStringLiteral("--test-type");
    // Standard output is thrown away because the benchmark prints its results there; Chromium's
    // error messages still reach the terminal.
    _browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _browser.setStandardOutputFile(QProcess::nullDevice());
    _browser.start(chromiumProgram(), arguments);
    if (!_browser.waitForStarted())
        fail(QStringLiteral("chromium did not start"));

    QFile portFile(_profile.filePath(QStringLiteral("DevToolsActivePort")));
    int port = 0;
    // The returned bool is not needed: on a timeout `port` is still 0, which the check below
    // catches. Until the file exists, open fails; an empty first line converts to 0. Both lead to
    // another try.
    waitFor(
        [&] {
            if (portFile.open(QIODevice::ReadOnly)) {
                port = portFile.readLine().trimmed().toInt();
                portFile.close();
            }
            return port > 0;
        },
        startSeconds);
    if (port <= 0)
        fail(QStringLiteral("chromium named no DevTools port"));

    _socket = std::make_unique<QWebSocket>();
    // Opening returns at once and the state changes later, in the event loop, hence the wait that
    // follows.
    _socket->open(QUrl(pageSocketUrl(port)));
    if (!waitFor([&] { return _socket->state() == QAbstractSocket::ConnectedState; }, startSeconds))
        fail(QStringLiteral("no DevTools connection: ") + _socket->errorString());
    command(QStringLiteral("Runtime.enable"), {});
    // The address is compared as well because the blank document a window starts with can already
    // be complete. `options.url` must be spelled as the browser reports it, or the wait ends in
    // failure.
    if (!waitFor(
            [&] {
                return evaluate(QStringLiteral("location.href === '%1' && "
                                               "document.readyState === 'complete'")
                                    .arg(options.url))
                    .toBool();
            },
            startSeconds))
        fail(QStringLiteral("the page did not load: ") + options.url);
}

ChromiumPage::~ChromiumPage() {
    // The socket closes before its peer goes away. The profile is declared before the browser
    // process and so is destroyed after it, once nothing uses the folder.
    _socket.reset();
    _browser.terminate();
    if (!_browser.waitForFinished(5000)) {
        _browser.kill();
        _browser.waitForFinished(5000);
    }
}

// Polls the target list until a page is in it; a failed or empty reply parses to an empty array
// and leads to another request. If several pages are listed, the last one wins. The outer deadline
// is checked only between requests, so a last request begun just before 30 seconds can stretch the
// wait to about 60.
QString ChromiumPage::pageSocketUrl(int port) {
    QNetworkAccessManager network;
    QString url;
    waitFor(
        [&] {
            std::unique_ptr<QNetworkReply> reply(network.get(
                QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port)))));
            waitFor([&] { return reply->isFinished(); }, commandSeconds);
            for (const QJsonValue target : QJsonDocument::fromJson(reply->readAll()).array()) {
                if (target[QLatin1String("type")].toString() == QLatin1String("page"))
                    url = target[QLatin1String("webSocketDebuggerUrl")].toString();
            }
            return !url.isEmpty();
        },
        startSeconds);
    if (url.isEmpty())
        fail(QStringLiteral("chromium lists no page"));
    return url;
}

QJsonObject ChromiumPage::command(const QString& method, const QJsonObject& params) {
    const int id = _nextId++;
    QJsonObject reply;
    const auto connection =
        QObject::connect(_socket.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            // Protocol events carry no id and convert to 0, which matches no command because the
            // ids start at 1.
            if (message[QLatin1String("id")].toInt() == id)
                reply = message;
        });
    _socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                    {QStringLiteral("method"), method},
                                                    {QStringLiteral("params"), params}})
                              .toJson(QJsonDocument::Compact)));
    const bool answered = waitFor([&] { return !reply.isEmpty(); }, commandSeconds);
    // The handler writes to locals of this call through references, so it must be gone before the
    // function returns or throws.
    QObject::disconnect(connection);
    if (!answered)
        fail(method + QStringLiteral(" got no answer"));
    if (reply.contains(QLatin1String("error")))
        fail(method + QStringLiteral(" failed: ") +
             QString::fromUtf8(QJsonDocument(reply[QLatin1String("error")].toObject()).toJson()));
    return reply[QLatin1String("result")].toObject();
}

QJsonValue ChromiumPage::evaluate(const QString& expression) {
    const QJsonObject result =
        command(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), expression},
                                                     {QStringLiteral("returnByValue"), true},
                                                     {QStringLiteral("awaitPromise"), true}});
    // A script that throws is no protocol error: the command itself succeeds and its result
    // carries the exception, so `command` lets it through. A script without a value, such as one
    // returning undefined, gives an undefined QJsonValue here, which converts to false or an empty
    // object.
    if (result.contains(QLatin1String("exceptionDetails")))
        fail(QStringLiteral("script failed: ") +
             QString::fromUtf8(
                 QJsonDocument(result[QLatin1String("exceptionDetails")].toObject()).toJson()));
    return result[QLatin1String("result")].toObject()[QLatin1String("value")];
}

} // namespace tarvelo::bench
