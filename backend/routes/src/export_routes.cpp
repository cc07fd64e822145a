/*
 * Answers an export request for the signed-in account: it checks the session, then the format,
 * reads the rows in one read transaction and renders them as CSV or a JSON array. A missing format
 * counts as an invalid one.
 */
#include "backend/routes/src/export_routes.h"

#include "backend/routes/src/request_rules.h"

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;

void registerExportRoutes(http::Router& router, BackendContext& context) {
    router.add("GET", "/export", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const std::string format = r.param("format").value_or("");
        if (format != "csv" && format != "json")
            throw HttpError(400, "invalid_format", "format is csv or json");
        // definitionFor is read through the captured context on each request, so a value set after
        // this route was registered still takes effect.
        const auto rows = context.database.reading([&](storage::Transaction& tx) {
            return words::exportRows(tx, accountId, context.definitionFor);
        });
        if (format == "csv")
            return http::HttpReply{200, words::exportCsv(rows, r.param("attribution") == "true"),
                                   "text/csv; charset=utf-8"};
        api::Json json = api::Json::array();
        for (const api::ExportRow& row : rows)
            json.push_back(row.toJson());
        return http::jsonReply(json);
    });
}

} // namespace tarvelo::backend::routes
