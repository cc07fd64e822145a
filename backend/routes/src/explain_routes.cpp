#include "backend/routes/src/explain_routes.h"

namespace tarvelo::backend::routes {

// Until the lexicon reader is built in, every explanation answers that there is no lexicon.
void registerExplainRoutes(http::Router& router, BackendContext& /*context*/,
                           const std::string& /*lexiconPath*/) {
    const auto unavailable = [](const http::HttpRequest&, const http::PathParams&) {
        return http::errorReply(503, "lexicon_unavailable", "no lexicon is installed");
    };
    router.add("GET", "/explain", unavailable);
    router.add("POST", "/explain/context/preview", unavailable);
    router.add("POST", "/explain/context", unavailable);
}

} // namespace tarvelo::backend::routes
