#include "tarvelo_api/src/client.h"

#include "platform/secure_web/secure_url.h"
#include "platform/settings/app_settings.h"

namespace tarvelo::api {

using platform::AppSettings;
using platform::Setting;

TarveloApi::TarveloApi(std::shared_ptr<HttpTransport> transport)
    : _transport(std::move(transport))
    , _baseUrl(url_building::normalizeBaseUrl(AppSettings::value(Setting::ApiBaseUrl))) {}

QString TarveloApi::_url(const QString& path, const Query& query) const {
    return url_building::buildUrl(_baseUrl, path, query);
}

std::vector<std::pair<QString, QString>> TarveloApi::_headers(bool auth, bool hasBody) const {
    std::vector<std::pair<QString, QString>> headers{
        {QStringLiteral("accept"), QStringLiteral("application/json")}};
    if (hasBody)
        headers.emplace_back(QStringLiteral("content-type"), QStringLiteral("application/json"));
    if (auth && _token)
        headers.emplace_back(QStringLiteral("authorization"), QStringLiteral("Bearer ") + *_token);
    return headers;
}

std::optional<Json> TarveloApi::_decode(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    std::optional<Json> value = parseDocument(text.toStdString());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

ApiException TarveloApi::_errorFrom(const TransportResponse& response) {
    const std::optional<Json> object = _decode(response.body);
    std::optional<QString> error;
    std::optional<QString> detail;
    if (object) {
        error = json_read::optionalString(*object, "error");
        detail = json_read::optionalString(*object, "detail");
    }
    return ApiException(response.status,
                        error.value_or(QStringLiteral("http_") + QString::number(response.status)),
                        detail);
}

QCoro::Task<TransportResponse> TarveloApi::_send(TransportRequest request) {
    // Only https, or plain http to this computer, may carry the token and the user's text.
    if (!platform::isSecureOrLoopbackUrl(QUrl(_baseUrl))) {
        throw TransportException("refusing to contact the backend at \"" + _baseUrl.toStdString() +
                                 "\": a backend on another computer must be reached over https");
    }
    co_return co_await _transport->send(std::move(request));
}

QCoro::Task<Json> TarveloApi::_json(QString method, QString path, std::optional<Json> body,
                                    Query query, Auth auth) {
    TransportRequest request;
    request.method = std::move(method);
    request.url = _url(path, query);
    request.headers = _headers(auth == Auth::whenHeld, body.has_value());
    if (body)
        request.body = QString::fromStdString(body->dump());

    const TransportResponse response = co_await _send(std::move(request));
    if (response.status < 200 || response.status > 299)
        throw _errorFrom(response);
    co_return _decode(response.body).value_or(Json::object());
}

QCoro::Task<QString> TarveloApi::_raw(QString path, Query query) {
    TransportRequest request;
    request.method = QLatin1String("GET");
    request.url = _url(path, query);
    request.headers = _headers(true, false);
    request.limits = TransferLimits::bulk();

    TransportResponse response = co_await _send(std::move(request));
    if (response.status < 200 || response.status > 299)
        throw _errorFrom(response);
    co_return std::move(response.body);
}

} // namespace tarvelo::api
