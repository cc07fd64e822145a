/*
 * Gives each caller a client it owns, built on a new HTTP transport and pinned to the one address
 * passed in.
 */
#include "tests/support/backend_client.h"

#include "tarvelo/src/backend/http_transport.h"

namespace tarvelo::testing {

std::unique_ptr<api::TarveloApi> backendClientFor(const std::string& baseUrl) {
    return std::make_unique<api::TarveloApi>(
        std::make_shared<backend::HttpClientTransport>(),
        api::TarveloApi::fixedBaseUrl(QString::fromStdString(baseUrl)));
}

} // namespace tarvelo::testing
