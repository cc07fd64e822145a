#pragma once

#include "tarvelo_api/src/client.h"

#include <memory>
#include <string>

namespace tarvelo::testing {

// The app's backend client over the real HTTP transport, for a backend at `baseUrl` (a fake
// backend on 127.0.0.1). The client reads the base-URL setting once, when it is built; the
// setting is put back as it was right after.
std::unique_ptr<api::TarveloApi> backendClientFor(const std::string& baseUrl);

} // namespace tarvelo::testing
