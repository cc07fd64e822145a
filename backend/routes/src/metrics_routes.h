#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// POST /metrics: a batch of usage events, signed in or not.
void registerMetricsRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
