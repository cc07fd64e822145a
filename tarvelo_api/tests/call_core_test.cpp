/*
 * Runs the client against a fake backend to pin what goes over the wire and how answers come back.
 * Each fixture test sets up the backend, makes a call and turns it into an outcome with outcomeOf,
 * which holds a value, an API error or the text of some other failure. The request is then checked
 * through the backend's own record of what it received. The last test needs no backend, as it
 * checks URL building by itself.
 */
#include "tarvelo_api/src/client.h"
#include "tarvelo_api/tests/outcome.h"
#include "tarvelo_text_rules/src/json_nesting.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/backend_client.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using namespace tarvelo::api;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::outcomeOf;

namespace {

class CallCoreTest : public ::testing::Test {
protected:
    // The account exists from the start, but the client begins signed out. A test that needs the
    // account calls setToken itself with the seeded token.
    CallCoreTest() {
        backend.seed(Json::parse(
            R"({"accounts": [{"id": "u1", "email": "a@example.test", "token": "secret-token"}]})"));
        useBaseUrl(backend.baseUrl());
    }

    // Replaces the whole client, so a token set before this call is lost. Call setToken
    // afterwards.
    void useBaseUrl(const std::string& url) { api = tarvelo::testing::backendClientFor(url); }
    // Returns a copy of the newest recorded request. At least one request must have arrived, since
    // back() on an empty list is undefined.
    tarvelo::fake_backend::RecordedRequest last() const { return backend.requests().back(); }

    // Declared before the client on purpose of lifetime: members are destroyed in reverse order,
    // so the backend outlives the client that talks to it.
    FakeBackend backend;
    std::unique_ptr<TarveloApi> api;
};

} // namespace

TEST_F(CallCoreTest, BaseUrlLosesOneTrailingSlash) {
    useBaseUrl(backend.baseUrl() + "/");
    api->setToken(QStringLiteral("secret-token"));
    EXPECT_TRUE(outcomeOf(api->me()).value.has_value());
    // The path brings its own leading slash, so a base that kept its trailing one would give
    // "//auth/me" here.
    EXPECT_EQ(last().target, "/auth/me");

    const QString base = QString::fromStdString(backend.baseUrl());
    // Two trailing slashes lose just one, so the result still ends in "/".
    EXPECT_EQ(tarvelo::api::url_building::normalizeBaseUrl(base + "//"), base + "/");
}

TEST_F(CallCoreTest, HeadersCarryTheTokenOnlyWhereAllowed) {
    // Looks up the newest request each time it is called, so it must run right after the call it
    // is meant to judge.
    const auto noAuthorization = [this] { return !last().header("authorization").has_value(); };

    // The signed-out call still reaches the backend, which refuses it. That is why there is a
    // recorded request to inspect.
    EXPECT_TRUE(outcomeOf(api->me()).apiError().has_value());
    EXPECT_TRUE(noAuthorization()) << "signed out: no header";

    api->setToken(QStringLiteral("secret-token"));
    const auto account = outcomeOf(api->me());
    ASSERT_TRUE(account.value.has_value()) << account.otherFailure();
    EXPECT_EQ(account.value->id, "u1");
    EXPECT_EQ(last().header("authorization"), "Bearer secret-token");
    EXPECT_EQ(last().header("accept"), "application/json");
    EXPECT_FALSE(last().header("content-type").has_value()) << "no body, no content type";

    // The token is still set at this point, so the missing header is down to the kind of call and
    // not to being signed out.
    EXPECT_TRUE(
        outcomeOf(api->startEmailSignIn(QStringLiteral("b@example.test"))).value.has_value());
    EXPECT_TRUE(noAuthorization()) << "sign-in calls never send the token";
    EXPECT_EQ(last().header("content-type"), "application/json");
    EXPECT_EQ(last().body, R"({"email":"b@example.test"})");
}

// The error code comes from the body when it is a JSON object with a string "error". With a null
// code, an HTML page or a JSON list, it is built from the status: 409 gives "http_409". None of
// these bodies may turn the answer into another kind of failure.
TEST_F(CallCoreTest, AnswersOutside2xxBecomeApiExceptions) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* contentType;
        const char* error;
        std::optional<QString> detail;
    } cases[] = {
        {"code and detail", 401, R"({"error": "session_expired", "detail": "sign in again"})",
         "application/json", "session_expired", QStringLiteral("sign in again")},
        {"code only", 400, R"({"error": "code_expired"})", "application/json", "code_expired",
         std::nullopt},
        {"null error", 409, R"({"error": null})", "application/json", "http_409", std::nullopt},
        {"HTML", 500, "<html><body>oops</body></html>", "text/html", "http_500", std::nullopt},
        {"JSON list", 503, "[1]", "application/json", "http_503", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's canned answer, so that only the current one is registered for
        // the route.
        backend.clearFailures();
        backend.failRoute("POST", "/auth/email/start",
                          RouteFailure::answer(c.status, c.body, c.contentType));
        const auto outcome = outcomeOf(api->startEmailSignIn(QStringLiteral("a@example.test")));
        const auto error = outcome.apiError();
        ASSERT_TRUE(error.has_value()) << outcome.otherFailure();
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->error(), QLatin1String(c.error));
        EXPECT_EQ(error->detail(), c.detail);
    }
    // The detail is added after a colon only when there is one.
    EXPECT_EQ(ApiException(400, QStringLiteral("code_expired")).toString(),
              "ApiException(400 code_expired)");
    EXPECT_EQ(ApiException(400, QStringLiteral("code_expired"), QStringLiteral("D")).toString(),
              "ApiException(400 code_expired: D)");
    // The two codes fall on different sides: too_many_attempts calls for a fresh code,
    // invalid_code does not.
    EXPECT_TRUE(ApiException(429, QStringLiteral("too_many_attempts")).needsFreshCode());
    EXPECT_FALSE(ApiException(400, QStringLiteral("invalid_code")).needsFreshCode());
}

// Sign-in start reads nothing from its answer, so a 2xx body that is empty, a list or plain text
// still counts as success. In an error answer, a code or detail of the wrong type is neither a
// value nor an API error. Compare the null code in the test above, which is accepted and replaced
// by the status.
TEST_F(CallCoreTest, OddAnswersAreFormatFailuresOrEmptyObjects) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool succeeds;
    } cases[] = {
        {"2xx empty body", 200, "", true},
        {"2xx JSON list", 200, "[1, 2]", true},
        {"2xx not JSON", 204, "", true},
        {"2xx text", 200, "all good", true},
        {"error code not a string", 400, R"({"error": 42})", false},
        {"detail not a string", 400, R"({"error": "bad", "detail": {"x": 1}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        backend.failRoute("POST", "/auth/email/start", RouteFailure::answer(c.status, c.body));
        const auto outcome = outcomeOf(api->startEmailSignIn(QStringLiteral("a@example.test")));
        EXPECT_EQ(outcome.value.has_value(), c.succeeds);
        EXPECT_FALSE(outcome.apiError().has_value());
        if (!c.succeeds) {
            EXPECT_FALSE(outcome.otherFailure().empty());
        }
    }
    // The same kind of odd body fails here because this call needs a "user" key. The sign-in
    // answer left from the loop does no harm, as it belongs to another route.
    backend.failRoute("GET", "/auth/me", RouteFailure::answer(200, "[]"));
    const auto account = outcomeOf(api->me());
    EXPECT_FALSE(account.value.has_value());
    EXPECT_FALSE(account.apiError().has_value()) << "a 2xx without \"user\" is a format failure";
}

// Nesting past the parser's stack, then another key: the answer is malformed, in success
// and error answers alike, and nothing is read from it.
TEST_F(CallCoreTest, DeeplyNestedAnswersAreMalformed) {
    const std::string deep = tarvelo::testing::deeplyNestedJson(200000);
    backend.failRoute("GET", "/auth/me", RouteFailure::answer(200, deep));
    const auto account = outcomeOf(api->me());
    EXPECT_FALSE(account.value.has_value());
    EXPECT_FALSE(account.apiError().has_value()) << "a malformed 2xx is a format failure";

    // The arrays sit inside an object, so the nesting goes one level past the limit. The body is
    // otherwise well formed, which leaves depth as the only reason to reject it.
    const std::string error = R"({"error": "session_expired", "deep": )" +
                              std::string(tarvelo::text_rules::kJsonNestingLimit, '[') +
                              std::string(tarvelo::text_rules::kJsonNestingLimit, ']') + "}";
    backend.clearFailures();
    backend.failRoute("GET", "/auth/me", RouteFailure::answer(401, error));
    const auto refused = outcomeOf(api->me());
    ASSERT_TRUE(refused.apiError().has_value()) << refused.otherFailure();
    // "session_expired" stands before the deep part, yet it must not be picked up. The status
    // supplies the code instead.
    EXPECT_EQ(refused.apiError()->error(), QLatin1String("http_401"));

    backend.clearFailures();
    backend.failRoute("GET", "/auth/me", RouteFailure::answer(401, deep));
    ASSERT_TRUE(outcomeOf(api->me()).apiError().has_value());
}

TEST_F(CallCoreTest, DroppedConnectionIsTheConnectionCaseAndNamesNoToken) {
    api->setToken(QStringLiteral("secret-token"));
    backend.failRoute("GET", "/auth/me", RouteFailure::dropConnection());
    const auto outcome = outcomeOf(api->me());
    EXPECT_FALSE(outcome.value.has_value());
    EXPECT_FALSE(outcome.apiError().has_value());
    const std::string text = outcome.otherFailure();
    // The message has to name the path, so the failing call can be recognised, while the token
    // stays out of it.
    EXPECT_NE(text.find("/auth/me"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret-token"), std::string::npos) << text;
}

TEST_F(CallCoreTest, UnreachableBackendIsTheConnectionCase) {
    // Starting a backend and destroying it gives an address that was valid a moment ago and has no
    // listener now. The URL is copied out first, because the object is gone after reset().
    std::unique_ptr<FakeBackend> gone = std::make_unique<FakeBackend>();
    const std::string url = gone->baseUrl();
    gone.reset();
    useBaseUrl(url);
    const auto outcome = outcomeOf(api->startEmailSignIn(QStringLiteral("a@example.test")));
    EXPECT_FALSE(outcome.apiError().has_value());
    EXPECT_FALSE(outcome.otherFailure().empty());
}

TEST_F(CallCoreTest, CallsOverlapAndKeepTheTokenTheyStartedWith) {
    api->setToken(QStringLiteral("secret-token"));
    backend.failRoute("GET", "/auth/me", RouteFailure::slow(std::chrono::milliseconds(300)));
    // Holds on to the running call without waiting for it, so the token can be changed while the
    // answer is still 300 ms away.
    auto slow = tarvelo::testing::capture(api->me());
    api->setToken(std::nullopt);

    EXPECT_TRUE(
        outcomeOf(api->startEmailSignIn(QStringLiteral("b@example.test"))).value.has_value());
    EXPECT_FALSE(slow.isReady()) << "the later call finished first";
    const auto account = tarvelo::testing::awaitTask(std::move(slow));
    ASSERT_TRUE(account && account->value.has_value())
        << "it still carried the token it started with";
    // Looked up by route, because the sign-in request was recorded as well and carries no token.
    EXPECT_EQ(backend.requestsTo("GET", "/auth/me").front().header("authorization"),
              "Bearer secret-token");
}

TEST_F(CallCoreTest, QueryComponentsAreEncodedWithPlusForSpace) {
    api->setToken(QStringLiteral("secret-token"));
    outcomeOf(
        api->explain(QStringLiteral("C++ and café"), QStringLiteral("en"), QStringLiteral("de")));
    // A literal plus has to become %2B, since a bare "+" stands for a space in a query. The "é" is
    // two bytes in UTF-8, hence %C3%A9. The next check decodes the value back to the original
    // text.
    EXPECT_EQ(last().target, "/explain?unit=C%2B%2B+and+caf%C3%A9&target=en&explanation_lang=de");
    EXPECT_EQ(last().param("unit"), "C++ and café");
}

// An unescaped "../account" would make DELETE /words/../account, which resolves to DELETE
// /account. Escaping the slash as %2F keeps it a word identifier that is merely not found. In a
// path a space becomes %20, not the "+" used in queries.
TEST_F(CallCoreTest, IdentifiersStayOnePathSegment) {
    api->setToken(QStringLiteral("secret-token"));
    struct Case {
        const char* id;
        const char* target;
    } cases[] = {
        {"6f1c2d3e-0000-4000-8000-00000000abcd", "/words/6f1c2d3e-0000-4000-8000-00000000abcd"},
        {"../account", "/words/..%2Faccount"},
        {"a b?c#d", "/words/a%20b%3Fc%23d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto outcome = outcomeOf(api->deleteWord(QString::fromUtf8(c.id)));
        EXPECT_EQ(last().target, c.target);
        ASSERT_TRUE(outcome.apiError().has_value());
        EXPECT_EQ(outcome.apiError()->status(), 404) << "no such word, and no other route";
    }
    // Escaping cannot help here: dots stay as they are, and an empty identifier leaves no segment
    // at all. These are refused on the client.
    for (const char* id : {"..", ".", ""}) {
        SCOPED_TRACE(id);
        // Empties the record so that the check below speaks for this identifier alone.
        backend.clearRequests();
        const auto outcome = outcomeOf(api->restoreWord(QString::fromUtf8(id)));
        EXPECT_FALSE(outcome.value.has_value());
        EXPECT_FALSE(outcome.apiError().has_value());
        EXPECT_TRUE(backend.requests().empty()) << "a dot segment is refused before sending";
    }
    EXPECT_TRUE(backend.requestsTo("DELETE", "/account").empty());
    EXPECT_TRUE(outcomeOf(api->me()).value.has_value()) << "the account is still there";
}

TEST_F(CallCoreTest, PlainHttpOnlyToThisComputer) {
    useBaseUrl("http://example.test");
    api->setToken(QStringLiteral("secret-token"));
    const auto outcome = outcomeOf(api->me());
    EXPECT_FALSE(outcome.apiError().has_value());
    // The refusal mentions https and, like the connection failure, does not reveal the token.
    EXPECT_NE(outcome.otherFailure().find("https"), std::string::npos) << outcome.otherFailure();
    EXPECT_EQ(outcome.otherFailure().find("secret-token"), std::string::npos);
}

TEST_F(CallCoreTest, RedirectsToAnotherOriginAreNotFollowed) {
    FakeBackend other;
    // The second backend knows the same token, so a client that followed the redirect would get an
    // account back. Both the missing value and the empty request list would then fail.
    other.seed(Json::parse(R"({"accounts": [{"id": "u9", "token": "secret-token"}]})"));
    backend.failRoute(
        "GET", "/auth/me",
        RouteFailure::answer(302, "").withHeader("Location", other.baseUrl() + "/auth/me"));
    api->setToken(QStringLiteral("secret-token"));
    const auto outcome = outcomeOf(api->me());
    EXPECT_FALSE(outcome.value.has_value());
    EXPECT_TRUE(other.requests().empty()) << "the token went to another origin";
}

// The same word arrives as different bytes: "é" is E9 in Latin-1 and C3 A9 in UTF-8. Decoding with
// the wrong charset would garble it, so equal text shows that the right one was chosen.
TEST_F(CallCoreTest, AnswerTextFollowsTheCharset) {
    api->setToken(QStringLiteral("secret-token"));
    struct Case {
        const char* name;
        const char* contentType;
        std::string body;
        QString text;
    } cases[] = {
        {"no charset, not JSON: Latin-1", "text/csv", "caf\xE9", QStringLiteral("café")},
        {"charset named", "text/csv; charset=utf-8", "caf\xC3\xA9", QStringLiteral("café")},
        {"charset in quotes", "text/csv; charset=\"ISO-8859-1\"", "caf\xE9",
         QStringLiteral("café")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        backend.failRoute("GET", "/export", RouteFailure::answer(200, c.body, c.contentType));
        EXPECT_EQ(outcomeOf(api->exportCsv()).value, c.text);
    }
}

// In the merge case "a" takes the new value 2 in its old place, "c" is left alone and "b" is added
// at the end, giving a=2&c=z&b=3. In the reserved case "&", "=" and "/" are escaped, as they would
// otherwise split or end the value, while "~", ".", "_" and "-" stay.
TEST(UrlBuildingTest, QueriesMergeOverThePathsOwn) {
    struct Case {
        const char* name;
        const char* path;
        Query query;
        const char* url;
    } cases[] = {
        {"no query", "/words", {}, "https://b/words"},
        {"merge", "/x?a=1&c=z", {{"a", "2"}, {"b", "3"}}, "https://b/x?a=2&c=z&b=3"},
        {"phrase", "/explain", {{"unit", "give up"}}, "https://b/explain?unit=give+up"},
        {"reserved", "/e", {{"q", "a&b=c/d~e.f_g-h"}}, "https://b/e?q=a%26b%3Dc%2Fd~e.f_g-h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            url_building::buildUrl(QStringLiteral("https://b"), QString::fromUtf8(c.path), c.query),
            QString::fromUtf8(c.url));
    }
}
