/*
 * Sends a request through the shared manager and turns the reply into a status and text, or throws
 * TransportException. After the wait, send checks that the reply still exists, kept its limits,
 * has a status, did not break off and came in its declared length. Then a compressed body is
 * inflated under the same size limit, and decodeBody makes text of the bytes. An HTTP error status
 * is returned like a success; judging it is left to the caller.
 */
#include "tarvelo/src/backend/http_transport.h"

#include "platform/reply_limits/reply_limits.h"
#include "platform/secure_web/secure_network.h"
#include "tarvelo/src/backend/compressed_body.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>

namespace tarvelo::backend {
namespace {

// The first charset parameter decides if Qt knows it; an unknown one ends the search and the media
// type decides. So `text/csv; charset="utf-8"` is read as UTF-8 and plain `text/csv` as Latin-1.
QString decodeBody(const QByteArray& bytes, const QString& contentType) {
    const QStringList parts = contentType.split(QLatin1Char(';'));
    const QString mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts[i].trimmed();
        if (!parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            continue;
        QString charset = parameter.mid(8).trimmed();
        // A lone quote is the first and the last character at once; the size check keeps it from
        // passing for a pair.
        if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) &&
            charset.endsWith(QLatin1Char('"')))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        break;
    }
    // The suffix covers types built on JSON, such as application/problem+json.
    const bool json = mediaType == QLatin1String("application/json") ||
                      mediaType.endsWith(QLatin1String("+json"));
    return json ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// A reply whose connection ended before its body did: shorter than its Content-Length or a
// chunked body without its last chunk. The half body must not pass for the answer. HTTP
// statuses come as errors too, and are answers.
bool endedEarly(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProtocolFailure:
        return true;
    // Errors that Qt derives from an HTTP status, such as ContentNotFoundError for 404, land here
    // and count as answers.
    default:
        return false;
    }
}

} // namespace

HttpClientTransport::HttpClientTransport() {
    // Set before the first request can be sent, so it holds for each one.
    platform::restrictRedirectsToSameOrigin(_manager);
}

QCoro::Task<api::TransportResponse> HttpClientTransport::send(api::TransportRequest request) {
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // repair it.
    QNetworkRequest networkRequest(QUrl(request.url, QUrl::StrictMode));
    if (!networkRequest.url().isValid())
        throw api::TransportException("not a valid backend URL: " + request.url.toStdString());
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name.toLatin1(), value.toUtf8());
    // Asked for here, a compressed body is left to inflateBody, which tells a cut stream from
    // a whole one; Qt's own decompression hands over what it got.
    networkRequest.setRawHeader("Accept-Encoding", "gzip, deflate");

    const QByteArray body = request.body ? request.body->toUtf8() : QByteArray();
    QNetworkReply* reply =
        _manager.sendCustomRequest(networkRequest, request.method.toLatin1(), body);
    // The manager owns its replies; this guard only drops ours once read.
    const QPointer<QNetworkReply> guard(reply);
    // Runs on each way out, the throws included. Deletion is deferred because the coroutine may be
    // resumed from within one of the reply's own signals.
    const auto release = qScopeGuard([guard] {
        if (guard)
            guard->deleteLater();
    });
    // Set up before the wait, so the limits cover the transfer itself.
    const platform::ReplyLimits limits(reply, request.limits.time, request.limits.bytes);
    co_await reply;
    if (!guard)
        throw api::TransportException(request.toString().toStdString() + " was abandoned");
    // Asked before the error checks, since a transfer stopped at a limit can look like a network
    // error; this way the message names the limit.
    if (const std::optional<std::string> overrun = limits.overrun())
        throw api::TransportException(request.toString().toStdString() + " " + *overrun);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status alone is not enough: it comes with the headers, so a 200 can be followed by half a
    // body.
    if (!status.isValid() || endedEarly(*reply)) {
        throw api::TransportException(request.toString().toStdString() +
                                      " failed: " + reply->errorString().toStdString());
    }
    QByteArray bytes = limits.body();
    // Qt hands over a body cut short of its declared length now and then without an error.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // Compared before inflating, because Content-Length counts the bytes as sent. With 1000
    // declared and 500 received, the message reads "500 of the answer's 1000 bytes came".
    if (declared.isValid() && declared.toLongLong() != bytes.size()) {
        throw api::TransportException(
            request.toString().toStdString() + " failed: " + std::to_string(bytes.size()) +
            " of the answer's " + std::to_string(declared.toLongLong()) + " bytes came");
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
            throw api::TransportException(request.toString().toStdString() +
                                          " failed: an answer in the unknown encoding " +
                                          encoding.toStdString());
        }
        // The limit is applied a second time, now to the inflated size: a few received kilobytes
        // can unpack to many megabytes.
        auto inflated = inflateBody(bytes, request.limits.bytes);
        if (const std::string* why = std::get_if<std::string>(&inflated)) {
            // Depends on the wording of inflateBody: the size message starts with "answered" and
            // follows the request directly, while "is corrupt" and "ends early" need a subject in
            // front.
            const bool tooLarge = why->starts_with("answered");
            throw api::TransportException(request.toString().toStdString() +
                                          (tooLarge ? " " : " failed: the compressed answer ") +
                                          *why);
        }
        bytes = std::get<QByteArray>(std::move(inflated));
    }
    co_return api::TransportResponse{
        status.toInt(),
        decodeBody(bytes, reply->header(QNetworkRequest::ContentTypeHeader).toString())};
}

} // namespace tarvelo::backend
