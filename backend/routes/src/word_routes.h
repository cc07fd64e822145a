#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// GET /words, POST /words/claim, POST /words/{id}/restore, DELETE /words/{id}.
void registerWordRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
