/*
 * Holds the checks that route handlers run before their own work: who is asking, and whether the
 * body has the needed shape. The account lookup comes in a lenient and a strict form, the strict
 * one built on the lenient one, and failures of the strict checks leave as HttpError.
 */
#include "backend/routes/src/request_rules.h"

#include "backend/accounts/src/sessions.h"
#include "backend/http/src/json_body.h"

namespace tarvelo::backend::routes {

std::optional<std::string> optionalAccount(BackendContext& context,
                                           const http::HttpRequest& request) {
    // A token over 256 bytes counts as no token at all, so it costs no database read.
    if (!request.bearer || request.bearer->empty() || request.bearer->size() > 256)
        return std::nullopt;
    const std::int64_t now = context.now();
    return context.database.reading([&](storage::Transaction& tx) {
        return accounts::sessions::accountFor(tx, *request.bearer, now);
    });
}

std::string requireAccount(BackendContext& context, const http::HttpRequest& request) {
    const auto account = optionalAccount(context, request);
    if (!account)
        throw http::HttpError(401, "unauthorized", "a valid session token is required");
    return *account;
}

api::Json bodyObject(const http::HttpRequest& request) {
    return http::parseJsonObject(request.body);
}

std::string requiredText(const api::Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw http::HttpError(400, "invalid_request", std::string("\"") + key + "\" must be text");
    return found->get<std::string>();
}

} // namespace tarvelo::backend::routes
