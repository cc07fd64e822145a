#pragma once

#include "tarvelo_api/src/transport.h"

#include <QNetworkAccessManager>

namespace tarvelo::backend {

// The backend transport over one QNetworkAccessManager kept for the life of the client.
// Redirects are followed only within the same origin, so the bearer token never reaches
// another host; each request is held to its time and size limits. Main thread only; the
// transport must outlive every request it sent.
class HttpClientTransport : public api::HttpTransport {
public:
    HttpClientTransport();

    // Answers every reply that carries an HTTP status with its whole body, decoded by the
    // charset of its content type (JSON without one as UTF-8, anything else as Latin-1).
    // A reply without a status throws api::TransportException.
    QCoro::Task<api::TransportResponse> send(api::TransportRequest request) override;

private:
    QNetworkAccessManager _manager;
};

} // namespace tarvelo::backend
