/*
 * Takes a batch of usage events, parses it before touching the database, and stores it with the
 * account if a live token came. A dead token does not refuse the batch.
 */
#include "backend/routes/src/metrics_routes.h"

#include "backend/routes/src/request_rules.h"
#include "backend/words/src/metric_rows.h"

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;

void registerMetricsRoutes(http::Router& router, BackendContext& context) {
    router.add("POST", "/metrics", [&context](const HttpRequest& r, const PathParams&) {
        const api::Json body = bodyObject(r);
        api::MetricBatch batch;
        try {
            batch = api::MetricBatch::fromJson(body);
        } catch (const api::FormatException& e) {
            // A batch of the wrong shape gets its own code, "invalid_batch", where readRecord
            // would answer "invalid_request".
            throw HttpError(400, "invalid_batch", e.what());
        }
        const auto result = words::storeMetrics(context.database, optionalAccount(context, r),
                                                batch, context.now());
        return http::jsonReply(result.toJson());
    });
}

} // namespace tarvelo::backend::routes
