#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// GET /contexts?word_id=, PATCH /contexts/{id} (a new text), DELETE /contexts/{id}.
void registerContextRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
