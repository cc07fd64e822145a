#pragma once

#include "backend/http/src/http_message.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvelo::backend::http {

// The decoded path segments a route's "{}" placeholders matched, in order.
using PathParams = std::vector<std::string>;
using RouteHandler = std::function<HttpReply(const HttpRequest&, const PathParams&)>;

// Routes by method and path pattern ("/words/{}/restore": each "{}" matches one segment).
// Built before the server starts, then only read, so dispatch may run on any thread at once.
class Router {
public:
    void add(std::string method, const std::string& pattern, RouteHandler handler);

    // The route's answer; an HttpError it throws becomes its error answer, any other exception
    // 500 "internal_error". No route: 404 "no_such_route", or 405 "method_not_allowed" when
    // the path is known under another method.
    HttpReply dispatch(const HttpRequest& request) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> pattern;
        RouteHandler handler;
    };

    std::vector<Route> _routes;
};

// "/a/b/" → {"a", "b"}, each segment percent-decoded.
std::vector<std::string> pathSegments(const std::string& path);

} // namespace tarvelo::backend::http
