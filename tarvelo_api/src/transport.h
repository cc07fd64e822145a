#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvelo::api {

// How long one request may take, from sending to its last byte, and how large its answer
// may be. A request past either fails as a TransportException.
struct TransferLimits {
    std::chrono::milliseconds time{std::chrono::seconds(30)};
    qint64 bytes = 8 * 1024 * 1024;

    // The Word Book export: the one answer that grows with the user's data.
    static TransferLimits bulk() { return {std::chrono::seconds(120), 64 * 1024 * 1024}; }
};

// One HTTP request as the client built it. Headers keep the order they were added in.
struct TransportRequest {
    QString method;
    QString url;
    std::vector<std::pair<QString, QString>> headers;
    // JSON text; none for no body.
    std::optional<QString> body;
    TransferLimits limits;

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
// HTTP status, whatever the status, within the request's limits, and throw
// TransportException for everything else. They retry nothing. Main thread only.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<TransportResponse> send(TransportRequest request) = 0;
};

} // namespace tarvelo::api
