/*
 * Turns a method, path, query and optional JSON body into one HTTP request, sends it through the
 * shared transport and turns the answer into JSON, text or an exception. _json and _raw build the
 * request and judge the status; both pass through _send, which asks for the base URL and checks it
 * before the transport sees the request. Headers are built before that first wait, so a later
 * setToken does not alter a call under way.
 */
#include "tarvelo_api/src/client.h"

#include "platform/secure_web/secure_url.h"
#include "platform/settings/app_settings.h"

namespace tarvelo::api {

using platform::AppSettings;
using platform::Setting;

namespace {

// A parameter, so that the coroutine keeps its own copy.
QCoro::Task<QString> answerUrl(QString url) {
    co_return url;
}

} // namespace

TarveloApi::BaseUrlSource TarveloApi::fixedBaseUrl(QString url) {
    // A plain lambda, not a coroutine: answerUrl receives a copy, so the task does not depend on
    // this closure still existing.
    return [url = std::move(url)] { return answerUrl(url); };
}

// The setting is read once, here; changing it later does not move an existing object to another
// backend.
TarveloApi::TarveloApi(std::shared_ptr<HttpTransport> transport)
    : TarveloApi(std::move(transport), fixedBaseUrl(AppSettings::value(Setting::ApiBaseUrl))) {}

TarveloApi::TarveloApi(std::shared_ptr<HttpTransport> transport, BaseUrlSource baseUrl)
    : _transport(std::move(transport))
    , _baseUrl(std::move(baseUrl)) {}

QCoro::Task<void> TarveloApi::checkBackend() {
    // The URL itself is dropped; only whether the source throws matters.
    co_await _baseUrl();
}

std::vector<std::pair<QString, QString>> TarveloApi::_headers(bool auth, bool hasBody) const {
    std::vector<std::pair<QString, QString>> headers{
        {QStringLiteral("accept"), QStringLiteral("application/json")}};
    if (hasBody)
        headers.emplace_back(QStringLiteral("content-type"), QStringLiteral("application/json"));
    // `auth` is a permission, not a demand: without a token the request still goes out, just
    // without this header.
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
    // A 502 with an HTML page as its body gives the error "http_502" and no detail.
    return ApiException(response.status,
                        error.value_or(QStringLiteral("http_") + QString::number(response.status)),
                        detail);
}

QCoro::Task<TransportResponse> TarveloApi::_send(TransportRequest request, QString path,
                                                 Query query) {
    const QString baseUrl = url_building::normalizeBaseUrl(co_await _baseUrl());
    // Only https, or plain http to this computer, may carry the token and the user's text.
    if (!platform::isSecureOrLoopbackUrl(QUrl(baseUrl))) {
        throw TransportException("refusing to contact the backend at \"" + baseUrl.toStdString() +
                                 "\": a backend on another computer must be reached over https");
    }
    // Built from the same normalized string that was checked above, so the two cannot differ.
    request.url = url_building::buildUrl(baseUrl, path, query);
    co_return co_await _transport->send(std::move(request));
}

QCoro::Task<Json> TarveloApi::_json(QString method, QString path, std::optional<Json> body,
                                    Query query, Auth auth) {
    TransportRequest request;
    request.method = std::move(method);
    request.headers = _headers(auth == Auth::whenHeld, body.has_value());
    if (body)
        request.body = QString::fromStdString(body->dump());

    const TransportResponse response =
        co_await _send(std::move(request), std::move(path), std::move(query));
    // Redirects count as failures too: a 304 throws just as a 500 does.
    if (response.status < 200 || response.status > 299)
        throw _errorFrom(response);
    co_return _decode(response.body).value_or(Json::object());
}

QCoro::Task<QString> TarveloApi::_raw(QString path, Query query) {
    TransportRequest request;
    request.method = QLatin1String("GET");
    request.headers = _headers(true, false);
    request.limits = TransferLimits::bulk();

    // Not const, unlike in _json, so that the large body can be moved out below.
    TransportResponse response =
        co_await _send(std::move(request), std::move(path), std::move(query));
    if (response.status < 200 || response.status > 299)
        throw _errorFrom(response);
    co_return std::move(response.body);
}

} // namespace tarvelo::api
