#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::backend::http {

using Json = nlohmann::ordered_json;

// One request as the routes see it. Immutable once built by the server.
struct HttpRequest {
    std::string method;
    // Without the query, still percent-encoded.
    std::string path;
    // The path's segments, decoded.
    std::vector<std::string> segments;
    // Decoded query parameters ("+" read as a space); the last of a repeated name wins.
    std::map<std::string, std::string> query;
    std::string body;
    // The token of an "Authorization: Bearer …" header.
    std::optional<std::string> bearer;

    std::optional<std::string> param(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

HttpReply jsonReply(const Json& body, int status = 200);
// {"error": code} and "detail" when given.
HttpReply errorReply(int status, const std::string& code, const std::string& detail = {});
// {"ok": true}: the answer of operations whose client ignores it.
HttpReply okReply();

} // namespace tarvelo::backend::http
