#pragma once

#include "backend/http/src/http_error.h"
#include "backend/http/src/http_message.h"
#include "backend/routes/src/backend_context.h"
#include "tarvelo_api/src/json_read.h"

#include <optional>
#include <string>

namespace tarvelo::backend::routes {

// The account of the request's bearer token; throws HttpError 401 "unauthorized" without a
// live one.
std::string requireAccount(BackendContext& context, const http::HttpRequest& request);
// The account when a live token came; none without a token or with a dead one.
std::optional<std::string> optionalAccount(BackendContext& context,
                                           const http::HttpRequest& request);

// A record read from a request by its fromJson; a body without its shape is 400
// "invalid_request" with the reason as detail.
template <typename Read> auto readRecord(Read&& read) {
    try {
        return read();
    } catch (const api::FormatException& e) {
        throw http::HttpError(400, "invalid_request", e.what());
    }
}

// The request's body as a JSON object (400 "invalid_json" or "invalid_request" otherwise).
api::Json bodyObject(const http::HttpRequest& request);

// The string at `key` of a JSON object, or 400 "invalid_request".
std::string requiredText(const api::Json& object, const char* key);

} // namespace tarvelo::backend::routes
