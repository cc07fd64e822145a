#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// POST /auth/session, /auth/email/start, /auth/email/verify, /auth/signout; GET /auth/me.
void registerAuthRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
