#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// GET /export?format=csv[&attribution=true] and ?format=json.
void registerExportRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
