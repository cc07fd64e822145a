/*
 * Lists, edits and deletes the sentences saved with an account's words. Each handler resolves the
 * account first and passes its id to the row functions along with the id from the request. An item
 * that is not found is answered as 404.
 */
#include "backend/routes/src/context_routes.h"

#include "backend/routes/src/request_rules.h"
#include "backend/words/src/context_rows.h"
#include "backend/words/src/word_rows.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QList>

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;

void registerContextRoutes(http::Router& router, BackendContext& context) {
    router.add("GET", "/contexts", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const auto wordId = r.param("word_id");
        if (!wordId)
            throw HttpError(400, "invalid_request", "\"word_id\" is required");
        const auto list = context.database.transaction([&](storage::Transaction& tx) {
            // Separates an unknown word, which is a 404, from a known word without sentences,
            // which gives an empty list. Both reads share one transaction, so they concern the
            // same word.
            if (!words::word_rows::find(tx, accountId, *wordId))
                throw HttpError(404, "not_found", "no such word");
            return words::context_rows::list(tx, accountId, *wordId);
        });
        // Starting from an explicit array makes an empty list go out as [] rather than null.
        api::Json json = api::Json::array();
        for (const api::ContextView& view : list)
            json.push_back(view.toJson());
        return http::jsonReply(api::Json{{"contexts", std::move(json)}});
    });
    router.add("PATCH", "/contexts/{}", [&context](const HttpRequest& r, const PathParams& p) {
        const std::string accountId = requireAccount(context, r);
        const std::string text = requiredText(bodyObject(r), "context_text");
        const QString typed = QString::fromStdString(text);
        if (text_rules::isBlank(typed))
            throw HttpError(400, "empty_context", "a sentence cannot be empty");
        // Counts code points, not UTF-16 units: an emoji outside the basic plane is 2 in
        // QString::size() but 1 here, so 4000 of them still fit.
        if (static_cast<qsizetype>(typed.toUcs4().size()) > words::kMaxContextCodePoints)
            throw HttpError(413, "context_too_large", "at most 4000 characters");
        // The text is stored as sent; typed serves only the checks above.
        const bool found = context.database.transaction([&](storage::Transaction& tx) {
            return words::context_rows::editText(tx, accountId, p[0], text);
        });
        if (!found)
            throw HttpError(404, "not_found", "no such context");
        return http::okReply();
    });
    router.add("DELETE", "/contexts/{}", [&context](const HttpRequest& r, const PathParams& p) {
        const std::string accountId = requireAccount(context, r);
        // The row function reports whether it found the context, and that result alone chooses
        // between 404 and ok.
        const bool found = context.database.transaction([&](storage::Transaction& tx) {
            return words::context_rows::remove(tx, accountId, p[0]);
        });
        if (!found)
            throw HttpError(404, "not_found", "no such context");
        return http::okReply();
    });
}

} // namespace tarvelo::backend::routes
