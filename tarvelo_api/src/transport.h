#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvelo::api {

// One HTTP request as the client built it. Headers keep the order they were added in.
struct TransportRequest {
    QString method;
    QString url;
    std::vector<std::pair<QString, QString>> headers;
    // JSON text; none for no body.
    std::optional<QString> body;

    std::optional<QString> header(const QString& name) const;
    // "TransportRequest(<method> <url>)": never the headers, which may carry the token.
    QString toString() const;
};

// The whole answer of one request.
struct TransportResponse {
    int status = 0;
    QString body;
};

// The backend could not be reached, or answered without an HTTP status. The text names
// the URL and the cause, never a header.
class TransportException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends requests to the backend. Implementations answer every response that carries an
// HTTP status, whatever the status, and throw TransportException for everything else.
// They retry nothing and set no time limit. Main thread only.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<TransportResponse> send(TransportRequest request) = 0;
};

} // namespace tarvelo::api
