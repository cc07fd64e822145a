/*
 * Turns a request body into JSON or throws an HttpError with status 400, which Router::dispatch()
 * sends as the answer.
 */
#include "backend/http/src/json_body.h"

#include "backend/http/src/http_error.h"
#include "tarvelo_text_rules/src/json_nesting.h"

namespace tarvelo::backend::http {
Json parseJsonBody(const std::string& body, int maxDepth) {
    if (!text_rules::jsonNestingWithin(body, maxDepth))
        throw HttpError(400, "invalid_json", "the body nests too deep");
    // With exceptions turned off, a syntax error yields a discarded value, so the client gets a
    // 400 and not the router's 500.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded())
        throw HttpError(400, "invalid_json", "the body is not JSON");
    return json;
}

Json parseJsonObject(const std::string& body, int maxDepth) {
    Json json = parseJsonBody(body, maxDepth);
    if (!json.is_object())
        throw HttpError(400, "invalid_request", "the body is not a JSON object");
    return json;
}

} // namespace tarvelo::backend::http
