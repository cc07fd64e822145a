#include "tarvelo/src/backend/http_transport.h"

#include "platform/reply_limits/reply_limits.h"
#include "platform/secure_web/secure_network.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>

namespace tarvelo::backend {
namespace {

QString decodeBody(const QByteArray& bytes, const QString& contentType) {
    const QStringList parts = contentType.split(QLatin1Char(';'));
    const QString mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts[i].trimmed();
        if (!parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            continue;
        QString charset = parameter.mid(8).trimmed();
        if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) &&
            charset.endsWith(QLatin1Char('"')))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        break;
    }
    const bool json = mediaType == QLatin1String("application/json") ||
                      mediaType.endsWith(QLatin1String("+json"));
    return json ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

} // namespace

HttpClientTransport::HttpClientTransport() {
    platform::restrictRedirectsToSameOrigin(_manager);
}

QCoro::Task<api::TransportResponse> HttpClientTransport::send(api::TransportRequest request) {
    QNetworkRequest networkRequest(QUrl(request.url, QUrl::StrictMode));
    if (!networkRequest.url().isValid())
        throw api::TransportException("not a valid backend URL: " + request.url.toStdString());
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name.toLatin1(), value.toUtf8());

    const QByteArray body = request.body ? request.body->toUtf8() : QByteArray();
    QNetworkReply* reply =
        _manager.sendCustomRequest(networkRequest, request.method.toLatin1(), body);
    // The manager owns its replies; this guard only drops ours once read.
    const QPointer<QNetworkReply> guard(reply);
    const auto release = qScopeGuard([guard] {
        if (guard)
            guard->deleteLater();
    });
    const platform::ReplyLimits limits(reply, request.limits.time, request.limits.bytes);
    co_await reply;
    if (!guard)
        throw api::TransportException(request.toString().toStdString() + " was abandoned");
    if (const std::optional<std::string> overrun = limits.overrun())
        throw api::TransportException(request.toString().toStdString() + " " + *overrun);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw api::TransportException(request.toString().toStdString() +
                                      " failed: " + reply->errorString().toStdString());
    }
    co_return api::TransportResponse{
        status.toInt(),
        decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString())};
}

} // namespace tarvelo::backend
