#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

namespace tarvelo::backend::routes {

// The offline queue sends at most this many events in one sync.
inline constexpr std::size_t kMaxSyncEvents = 200;

// GET /review/due, POST /review (one rating), POST /sync (offline ratings, in order).
void registerReviewRoutes(http::Router& router, BackendContext& context);

} // namespace tarvelo::backend::routes
