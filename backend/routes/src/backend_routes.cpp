/*
 * Puts the whole HTTP interface on one router by calling each route group's registration with the
 * shared context.
 */
#include "backend/routes/src/backend_routes.h"

#include "backend/routes/src/account_routes.h"
#include "backend/routes/src/auth_routes.h"
#include "backend/routes/src/context_routes.h"
#include "backend/routes/src/explain_routes.h"
#include "backend/routes/src/export_routes.h"
#include "backend/routes/src/metrics_routes.h"
#include "backend/routes/src/review_routes.h"
#include "backend/routes/src/word_routes.h"

namespace tarvelo::backend::routes {

void registerBackendRoutes(http::Router& router, BackendContext& context,
                           const std::string& lexiconPath) {
    // Needs no token and touches neither database nor lexicon, so it shows only that the server
    // answers requests.
    router.add("GET", "/health", [](const http::HttpRequest&, const http::PathParams&) {
        return http::jsonReply(http::Json{{"status", "ok"}});
    });
    registerAuthRoutes(router, context);
    registerAccountRoutes(router, context);
    registerWordRoutes(router, context);
    registerContextRoutes(router, context);
    registerReviewRoutes(router, context);
    registerExportRoutes(router, context);
    registerMetricsRoutes(router, context);
    // May also assign context.definitionFor, so registration has to finish before requests are
    // served.
    registerExplainRoutes(router, context, lexiconPath);
}

} // namespace tarvelo::backend::routes
