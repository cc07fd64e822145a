#pragma once

#include "tarvelo_api/src/client.h"

#include <memory>
#include <string>

namespace tarvelo::testing {

// The app's backend client over the real HTTP transport, for a backend at `baseUrl` (a fake
// backend on 127.0.0.1), whatever the base-URL setting says.
std::unique_ptr<api::TarveloApi> backendClientFor(const std::string& baseUrl);

} // namespace tarvelo::testing
