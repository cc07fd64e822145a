/*
 * Lists an account's words, claims rows for it, and deletes or restores single words. Each handler
 * resolves the account first, so a request without a live session ends in 401 before its body or
 * word id is looked at. Delete and restore share one helper and differ only in the deletion time
 * they pass on.
 */
#include "backend/routes/src/word_routes.h"

#include "backend/routes/src/request_rules.h"
#include "backend/words/src/claims.h"
#include "backend/words/src/word_rows.h"

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;

namespace {

// Deleting passes the current time as the deletion mark and restoring passes none, which clears
// it; `now` also goes along separately in both cases. The lookup is given the account as well as
// the word id, and a false result becomes 404.
http::HttpReply setDeleted(BackendContext& context, const HttpRequest& request,
                           const std::string& wordId, bool deleted) {
    const std::string accountId = requireAccount(context, request);
    const std::int64_t now = context.now();
    const bool found = context.database.transaction([&](storage::Transaction& tx) {
        return words::word_rows::setDeleted(tx, accountId, wordId,
                                            deleted ? std::optional(now) : std::nullopt, now);
    });
    if (!found)
        throw HttpError(404, "not_found", "no such word");
    return http::okReply();
}

} // namespace

void registerWordRoutes(http::Router& router, BackendContext& context) {
    router.add("GET", "/words", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const auto list = context.database.reading(
            [&](storage::Transaction& tx) { return words::word_rows::list(tx, accountId); });
        api::Json json = api::Json::array();
        for (const api::Word& word : list)
            json.push_back(word.toJson());
        return http::jsonReply(api::Json{{"words", std::move(json)}});
    });
    // Checks run from the install id to the list and then its size, and all of them come before
    // claimRows, so a refused request claims nothing. The single rows are not inspected here: they
    // go on as raw JSON, and each ClaimResult returned becomes one entry of "results".
    router.add("POST", "/words/claim", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const api::Json body = bodyObject(r);
        const std::string installId = requiredText(body, "install_id");
        if (installId.empty() || installId.size() > 128)
            throw HttpError(400, "invalid_request", "\"install_id\" must be 1 to 128 characters");
        const auto rows = body.find("rows");
        if (rows == body.end() || !rows->is_array())
            throw HttpError(400, "invalid_request", "\"rows\" must be a list");
        if (rows->size() > api::kMaxClaimBatch)
            throw HttpError(413, "too_many_rows", "at most 500 rows in one claim");
        api::Json results = api::Json::array();
        // claimRows receives the database itself rather than an open transaction, unlike the
        // word_rows calls in the other handlers.
        for (const api::ClaimResult& result :
             words::claimRows(context.database, accountId, installId, *rows, context.now()))
            results.push_back(result.toJson());
        return http::jsonReply(api::Json{{"results", std::move(results)}});
    });
    // p[0] is the text matched by the {} in the path, here the word id.
    router.add("POST", "/words/{}/restore", [&context](const HttpRequest& r, const PathParams& p) {
        return setDeleted(context, r, p[0], false);
    });
    router.add("DELETE", "/words/{}", [&context](const HttpRequest& r, const PathParams& p) {
        return setDeleted(context, r, p[0], true);
    });
}

} // namespace tarvelo::backend::routes
