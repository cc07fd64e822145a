#pragma once

#include "tarvelo_api/src/client.h"

#include <memory>

namespace tarvelo::backend {

// The app's one backend client: the network transport under a client for the base URL
// setting. Main thread only.
std::unique_ptr<api::TarveloApi> buildTarveloApi();

} // namespace tarvelo::backend
