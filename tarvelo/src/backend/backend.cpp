#include "tarvelo/src/backend/backend.h"

#include "tarvelo/src/backend/http_transport.h"

namespace tarvelo::backend {

std::unique_ptr<api::TarveloApi> buildTarveloApi() {
    return std::make_unique<api::TarveloApi>(std::make_shared<HttpClientTransport>());
}

} // namespace tarvelo::backend
