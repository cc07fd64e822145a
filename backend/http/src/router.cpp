/*
 * Finds the handler for a request by comparing decoded path segments with each route in the order
 * added, and turns what the handler throws into an error reply. Patterns and request paths are
 * split by the same pathSegments(), so both treat slashes alike.
 */
#include "backend/http/src/router.h"

#include "backend/http/src/http_error.h"

#include <cstdio>

namespace tarvelo::backend::http {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%41" becomes "A". A percent sign without two hex digits after it, as in "50%" or "%zz", is kept
// as it stands, and "+" is not changed.
std::string percentDecoded(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& segments,
             PathParams& params) {
    if (pattern.size() != segments.size())
        return false;
    // The caller reuses one list for all routes, so captures from a route that failed halfway must
    // be dropped here.
    params.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == "{}")
            params.push_back(segments[i]);
        else if (pattern[i] != segments[i])
            return false;
    }
    return true;
}

} // namespace

// Splits before decoding, so "%2F" ends up as a slash inside one segment. An empty middle segment
// is kept, "/a//b" giving "a", "", "b", while "/" gives none.
std::vector<std::string> pathSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = path.starts_with('/') ? 1 : 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        segments.push_back(percentDecoded(path.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

void Router::add(std::string method, const std::string& pattern, RouteHandler handler) {
    _routes.push_back({std::move(method), pathSegments(pattern), std::move(handler)});
}

HttpReply Router::dispatch(const HttpRequest& request) const {
    PathParams params;
    bool pathKnown = false;
    for (const Route& route : _routes) {
        if (!matches(route.pattern, request.segments, params))
            continue;
        pathKnown = true;
        // Keep looking, as a later route may have the same path with the right method.
        if (route.method != request.method)
            continue;
        try {
            return route.handler(request, params);
        } catch (const HttpError& refusal) {
            return errorReply(refusal.status(), refusal.code(), refusal.detail());
        } catch (const std::exception& failure) {
            // The text names what failed, never a request's secrets: bodies are not quoted.
            std::fprintf(stderr, "tarvelo-backend: %s %s failed: %s\n", request.method.c_str(),
                         request.path.c_str(), failure.what());
            return errorReply(500, "internal_error");
        }
    }
    return pathKnown ? errorReply(405, "method_not_allowed") : errorReply(404, "no_such_route");
}

} // namespace tarvelo::backend::http
