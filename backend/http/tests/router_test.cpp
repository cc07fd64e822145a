/*
 * Checks what a client sees of the HTTP layer: the status and JSON body the router answers with,
 * and the request bodies the JSON parser refuses. Requests are built in memory and passed straight
 * to dispatch(), so no socket takes part. The router test runs a table of cases against three
 * small routes; the JSON test probes the nesting limit from both sides, then the error codes.
 */
#include "backend/http/src/http_error.h"
#include "backend/http/src/json_body.h"
#include "backend/http/src/router.h"

#include <gtest/gtest.h>

namespace tarvelo::backend::http {
namespace {

HttpRequest request(const std::string& method, const std::string& path) {
    HttpRequest r;
    r.method = method;
    r.path = path;
    r.segments = pathSegments(path);
    return r;
}

TEST(RouterTest, RoutesByMethodAndPatternAndAnswersWhatFails) {
    Router router;
    router.add("POST", "/words/{}/restore", [](const HttpRequest&, const PathParams& p) {
        return jsonReply(Json{{"restored", p[0]}});
    });
    // The return type is spelled out because a lambda that only throws would deduce void instead
    // of HttpReply.
    router.add("GET", "/refused", [](const HttpRequest&, const PathParams&) -> HttpReply {
        throw HttpError(409, "id_conflict", "taken");
    });
    router.add("GET", "/broken", [](const HttpRequest&, const PathParams&) -> HttpReply {
        throw std::runtime_error("disk full");
    });
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* body;
    };
    // In the first case the encoded slash must not split the path: "a%2Fb%20c" stays one segment
    // and reaches the handler as "a/b c". The second path fits a pattern under another method,
    // hence 405 and not 404. The last answer keeps the exception's "disk full" out of the body.
    const Case cases[] = {
        {"POST", "/words/a%2Fb%20c/restore", 200, R"({"restored":"a/b c"})"},
        {"DELETE", "/words/x/restore", 405, R"({"error":"method_not_allowed"})"},
        {"GET", "/words/x/y/restore", 404, R"({"error":"no_such_route"})"},
        {"GET", "/refused", 409, R"({"error":"id_conflict","detail":"taken"})"},
        {"GET", "/broken", 500, R"({"error":"internal_error"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const HttpReply reply = router.dispatch(request(c.method, c.path));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
}

TEST(JsonBodyTest, BodiesAreBoundInDepthBeforeTheyAreParsed) {
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_NO_THROW(parseJsonBody(nested(kMaxJsonDepth)));
    // The limit is inclusive: kMaxJsonDepth levels parse, one more is refused.
    EXPECT_THROW(parseJsonBody(nested(kMaxJsonDepth + 1)), HttpError);
    // A million brackets would blow the stack of a recursive parser.
    EXPECT_THROW(parseJsonBody(nested(1000000)), HttpError);
    // Brackets inside strings are text.
    EXPECT_NO_THROW(parseJsonBody(R"({"a": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"["})"));
    // Each malformed text must surface as an HttpError; another exception type would pass the
    // catch below and fail the test.
    for (const char* bad : {"", "{", "nul", "{\"a\": 1,}"}) {
        try {
            parseJsonObject(bad);
            ADD_FAILURE() << bad;
        } catch (const HttpError& e) {
            EXPECT_EQ(e.code(), "invalid_json") << bad;
        }
    }
    try {
        // Well-formed JSON that is not an object gets a different code from text that does not
        // parse.
        parseJsonObject("[1]");
        ADD_FAILURE();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.code(), "invalid_request");
    }
}

} // namespace
} // namespace tarvelo::backend::http
