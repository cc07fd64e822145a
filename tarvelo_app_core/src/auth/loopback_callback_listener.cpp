/*
 * Serves just enough HTTP for a browser to hand over the query values of a redirect. accept()
 * takes each connection, limits it and gives it a timer; read() waits for a complete request head,
 * answer() checks it, and respond() writes a page and winds the connection down. Sockets become
 * direct children of the listener, which is how they are counted and closed. A property on each
 * socket records that it has been answered and decides what later reads, timeouts and close() do
 * with it.
 */
#include "tarvelo_app_core/src/auth/loopback_callback_listener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace tarvelo::app_core::auth {
namespace {

// Name of the dynamic property respond() sets on a socket; unset, it reads as false.
constexpr char kAnswered[] = "tarveloAnswered";
// How long an answered connection may take to read its page before it is dropped.
constexpr std::chrono::seconds kGoodbyeTime{1};

const QString kNotFound = QStringLiteral("There is nothing here. Return to Tarvelo.");
const QString kBadRequest = QStringLiteral("Tarvelo could not read this request.");
const QString kTooSlow = QStringLiteral("The request took too long.");

} // namespace

LoopbackCallbackListener::LoopbackCallbackListener(QString path, PageText pageText, Limits limits,
                                                   QObject* parent)
    : QObject(parent)
    , _path(std::move(path))
    , _pageText(std::move(pageText))
    , _limits(limits) {
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackCallbackListener::accept);
}

bool LoopbackCallbackListener::listen() {
    // Port 0 lets the system pick a free one, so callback() gives a usable address only after this
    // succeeds.
    return _server.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString LoopbackCallbackListener::callback() const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(_server.serverPort()).arg(_path);
}

void LoopbackCallbackListener::close() {
    _server.close();
    // Makes accept() turn away connections still queued, and stops further announcements.
    _closed = true;
    // A page already written still reaches its browser; the rest are dropped now.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        if (!socket->property(kAnswered).toBool()) {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void LoopbackCallbackListener::accept() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // Counted before this socket is adopted; until then it belongs to the server. With a limit
        // of 4, a fifth connection is dropped while four are open.
        const auto open = findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size();
        if (_closed || open >= _limits.connections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        // The socket itself never holds more than a head's worth of unread bytes.
        socket->setReadBufferSize(_limits.headBytes);
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        // One timer serves two phases: before the answer it sends a 408, and after respond() has
        // restarted it, it drops a connection that lingers.
        connect(deadline, &QTimer::timeout, socket, [socket] {
            if (socket->property(kAnswered).toBool()) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            respond(socket, 408, "Request Timeout", kTooSlow);
        });
        deadline->start(_limits.requestTime);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, so the buffer is looked at once by
        // hand.
        read(socket);
    }
}

void LoopbackCallbackListener::read(QTcpSocket* socket) {
    if (socket->property(kAnswered).toBool())
        return;
    // Peeking leaves the bytes in place, so a head arriving in pieces is searched from its start
    // each time. With the default limit, 8192 bytes without a blank line get a 431.
    const QByteArray received = socket->peek(_limits.headBytes);
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end >= 0)
        answer(socket, received.first(end));
    else if (received.size() >= _limits.headBytes)
        respond(socket, 431, "Request Header Fields Too Large", kBadRequest);
}

void LoopbackCallbackListener::answer(QTcpSocket* socket, const QByteArray& head) {
    const qsizetype lineEnd = head.indexOf("\r\n");
    // "GET /oauth2/callback?code=a HTTP/1.1" splits into exactly three parts; a doubled space
    // makes four and is refused.
    const QList<QByteArray> parts = (lineEnd < 0 ? head : head.first(lineEnd)).split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return respond(socket, 400, "Bad Request", kBadRequest);
    if (parts[0] != "GET")
        return respond(socket, 405, "Method Not Allowed", kNotFound);
    const QUrl target(QString::fromLatin1(parts[1]), QUrl::StrictMode);
    // Only a bare path is accepted: a target naming a scheme or host gets a 404 even if its path
    // matches.
    if (!target.isValid() || !target.scheme().isEmpty() || !target.host().isEmpty() ||
        target.path() != QLatin1Char('/') + _path)
        return respond(socket, 404, "Not Found", kNotFound);
    QVariantMap values;
    // A repeated key keeps its last value: "code=a&code=b" gives b.
    for (const auto& [key, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded))
        values.insert(key, value);
    // Answered before it is announced: a receiver may call close(), which spares sockets already
    // marked.
    respond(socket, 200, "OK", _pageText(values));
    if (!_closed)
        Q_EMIT callbackReceived(values);
}

void LoopbackCallbackListener::respond(QTcpSocket* socket, int status, const QByteArray& reason,
                                       const QString& text) {
    // Marked first, so later data on this socket is not taken for another request.
    socket->setProperty(kAnswered, true);
    const QByteArray body = QStringLiteral("<!doctype html><meta charset=\"utf-8\">"
                                           "<title>Tarvelo</title><p>%1</p>\n")
                                .arg(text.toHtmlEscaped())
                                .toUtf8();
    // The length counts UTF-8 bytes, not characters, which differ once the text leaves ASCII.
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) +
                  "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
    // What the peer still sends is dropped unread. A peer still sending past a full head
    // is left to close first, or to the goodbye time: closing on unread bytes would reset
    // the connection and could lose the page on its way.
    const bool stillSending = socket->bytesAvailable() >= socket->readBufferSize();
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket] { socket->skip(socket->bytesAvailable()); });
    // Discards the request that peek() left in the buffer, after stillSending was measured from
    // it.
    socket->skip(socket->bytesAvailable());
    if (!stillSending)
        socket->disconnectFromHost();
    if (auto* deadline = socket->findChild<QTimer*>())
        deadline->start(kGoodbyeTime);
}

} // namespace tarvelo::app_core::auth
