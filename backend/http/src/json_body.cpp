#include "backend/http/src/json_body.h"

#include "backend/http/src/http_error.h"

namespace tarvelo::backend::http {
namespace {

bool nestsWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

} // namespace

Json parseJsonBody(const std::string& body, int maxDepth) {
    if (!nestsWithin(body, maxDepth))
        throw HttpError(400, "invalid_json", "the body nests too deep");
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
