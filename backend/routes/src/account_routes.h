#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// PATCH /account (the settings the app changes), DELETE /account (the account and all of it).
void registerAccountRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
