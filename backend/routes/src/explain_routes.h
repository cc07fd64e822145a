#pragma once

#include "backend/http/src/router.h"
#include "backend/routes/src/backend_context.h"

#include <string>

namespace tarvelo::backend::routes {

// GET /explain, POST /explain/context/preview and POST /explain/context over the lexicon at
// `lexiconPath`; a lexicon that is missing answers 503 "lexicon_unavailable" and leaves the
// rest of the backend working. May set `context.definitionFor` for the export.
void registerExplainRoutes(http::Router& router, BackendContext& context,
                           const std::string& lexiconPath);

} // namespace tarvelo::backend::routes
