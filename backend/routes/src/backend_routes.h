#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

#include <string>

namespace tarvelo::backend::routes {

// Every route of the backend, GET /health ({"status": "ok"}) included. `context` must
// outlive the router.
void registerBackendRoutes(http::Router& router, BackendContext& context,
                           const std::string& lexiconPath);

} // namespace tarvelo::backend::routes
