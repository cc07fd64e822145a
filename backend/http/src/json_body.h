#pragma once

#include "backend/http/src/http_message.h"

#include <string>

namespace tarvelo::backend::http {

// Objects and lists nest at most this deep in a request body.
inline constexpr int kMaxJsonDepth = 32;

// The body as JSON. Throws HttpError 400 "invalid_json" when it is not JSON or nests deeper
// than `maxDepth`; the depth is checked before parsing, so a deep body costs no recursion.
Json parseJsonBody(const std::string& body, int maxDepth = kMaxJsonDepth);

// The body as a JSON object ("invalid_request" when it is another JSON value).
Json parseJsonObject(const std::string& body, int maxDepth = kMaxJsonDepth);

} // namespace tarvelo::backend::http
