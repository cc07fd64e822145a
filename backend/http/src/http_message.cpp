/*
 * Looks up query parameters and builds the JSON replies that routes and the server send, with
 * errorReply() and okReply() both going through jsonReply().
 */
#include "backend/http/src/http_message.h"

namespace tarvelo::backend::http {

std::optional<std::string> HttpRequest::param(const std::string& name) const {
    const auto found = query.find(name);
    if (found == query.end())
        return std::nullopt;
    return found->second;
}

// Invalid UTF-8 in a string is replaced with U+FFFD; by default dump() would throw.
HttpReply jsonReply(const Json& body, int status) {
    return {status, body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json"};
}

HttpReply errorReply(int status, const std::string& code, const std::string& detail) {
    Json body{{"error", code}};
    if (!detail.empty())
        body["detail"] = detail;
    return jsonReply(body, status);
}

HttpReply okReply() {
    return jsonReply(Json{{"ok", true}});
}

} // namespace tarvelo::backend::http
