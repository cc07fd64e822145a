/*
 * Checks sign-in by mailed code from the request to the end of the session, along with its
 * refusals and limits. The fixture's codes object stands in for mail: it remembers the last code
 * per address, counts those sent and can be made to fail. Expiry and rate limits are reached by
 * moving the fixture's clock with advance(). The typed client shows what the app would see, while
 * call() sends raw requests with a chosen token.
 */
#include "backend/app/tests/backend_fixture.h"
#include "backend/app/tests/database_dump.h"
#include "tarvelo_api/tests/outcome.h"

#include <QRegularExpression>
#include <functional>

namespace tarvelo::backend::testing {
namespace {

using tarvelo::testing::outcomeOf;

// In milliseconds, the unit advance() takes.
constexpr std::int64_t kMinute = 60 * 1000;

class SignInTest : public BackendFixture {};

TEST_F(SignInTest, TheAppSignsInWithTheCodeItWasSentAndSignsOut) {
    auto api = client();
    // Typed with spaces and capitals, but the code is then looked up and verified under the
    // trimmed, lower-case address.
    ASSERT_TRUE(outcomeOf(api->startEmailSignIn(QStringLiteral(" Ana@Example.com "))).value);
    const auto code = codes.last("ana@example.com");
    ASSERT_TRUE(code);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$"))
                    .match(QString::fromStdString(*code))
                    .hasMatch());

    const auto session = outcomeOf(
        api->verifyEmailCode(QStringLiteral("ana@example.com"), QString::fromStdString(*code)));
    ASSERT_TRUE(session.value) << session.otherFailure();
    EXPECT_EQ(session.value->user.email, QStringLiteral("ana@example.com"));
    EXPECT_EQ(session.value->user.provider, QStringLiteral("email"));
    // Base64url carries 6 bits per character: 256 bits need 42.7, so 43 characters without
    // padding.
    EXPECT_EQ(session.value->token.size(), 43) << "32 random bytes in base64url";
    // Verifying stores the token in the client, which is why me() and signOut() need none passed
    // to them.
    EXPECT_EQ(api->token(), session.value->token);

    const auto me = outcomeOf(api->me());
    ASSERT_TRUE(me.value);
    EXPECT_EQ(me.value->id, session.value->user.id);

    ASSERT_TRUE(outcomeOf(api->signOut()).value);
    // The old token is sent by hand, so the 401 shows that the server ended the session and not
    // merely that the client forgot the token.
    const Answer after = call("GET", "/auth/me", std::nullopt, session.value->token.toStdString());
    EXPECT_EQ(after.status, 401);
}

TEST_F(SignInTest, SigningInAgainReachesTheSameAccount) {
    const std::string first = signIn("ben@example.com");
    // Capitals in the address must not make a second account. The tokens differ, since each
    // sign-in opens its own session, but the user id is the same.
    const std::string second = signIn("BEN@example.com");
    EXPECT_NE(first, second);
    const Json a = call("GET", "/auth/me", std::nullopt, first).json();
    const Json b = call("GET", "/auth/me", std::nullopt, second).json();
    EXPECT_EQ(a["user"]["id"], b["user"]["id"]);
}

// Each case asks for a new code, lets before() spoil the situation, and then sends one last try
// through the client. The table holds the status, the error and whether the app should ask for a
// new code.
TEST_F(SignInTest, ACodeFailsAsTheAppTellsApart) {
    struct Case {
        const char* name;
        // Runs before the last try; answers the code that last try sends.
        std::function<std::string(BackendFixture&, const std::string& code)> before;
        int status;
        const char* error;
        bool needsFreshCode;
    };
    // A real code could happen to be 000000, so the cases that need a wrong one switch to 111111
    // then.
    const std::string wrong = "000000";
    const Case cases[] = {
        {"wrong code",
         [&](BackendFixture&, const std::string& code) {
             return code == wrong ? std::string("111111") : wrong;
         },
         400, "invalid_code", false},
        {"ten minutes later",
         [](BackendFixture& f, const std::string& code) {
             // A code that is exactly ten minutes old has already expired.
             f.advance(10 * kMinute);
             return code;
         },
         400, "code_expired", true},
        {"the right code after five wrong tries",
         [&](BackendFixture& f, const std::string& code) {
             const std::string other = code == wrong ? "111111" : wrong;
             // Four wrong tries are answered as invalid_code and the fifth as too_many_attempts.
             // The right code then comes as the sixth try and is refused as well.
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(f.call("POST", "/auth/email/verify",
                                  Json{{"email", "cy@example.com"}, {"code", other}})
                               .error(),
                           "invalid_code");
             EXPECT_EQ(f.call("POST", "/auth/email/verify",
                              Json{{"email", "cy@example.com"}, {"code", other}})
                           .error(),
                       "too_many_attempts");
             return code;
         },
         429, "too_many_attempts", true},
        {"a code used once already",
         [](BackendFixture& f, const std::string& code) {
             // The first use succeeds and spends the code. The second is reported like an expired
             // one, so the app offers to send another.
             EXPECT_EQ(f.call("POST", "/auth/email/verify",
                              Json{{"email", "cy@example.com"}, {"code", code}})
                           .status,
                       200);
             return code;
         },
         400, "code_expired", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(call("POST", "/auth/email/start", Json{{"email", "cy@example.com"}}).status, 200);
        const std::string code = c.before(*this, *codes.last("cy@example.com"));
        auto api = client();
        const auto outcome = outcomeOf(
            api->verifyEmailCode(QStringLiteral("cy@example.com"), QString::fromStdString(code)));
        const auto refused = outcome.apiError();
        ASSERT_TRUE(refused) << outcome.otherFailure();
        EXPECT_EQ(refused->status(), c.status);
        EXPECT_EQ(refused->error().toStdString(), c.error);
        EXPECT_EQ(refused->needsFreshCode(), c.needsFreshCode);
        // A refused try must leave the client signed out.
        EXPECT_FALSE(api->hasToken());
        // Twenty minutes take the next case past both the ten-minute life of this code and the
        // fifteen-minute window of the rate limit.
        advance(20 * kMinute);
    }
}

TEST_F(SignInTest, AnAddressGetsFiveCodesInFifteenMinutes) {
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(call("POST", "/auth/email/start", Json{{"email", "dee@example.com"}}).status,
                  200);
    auto api = client();
    const auto limited = outcomeOf(api->startEmailSignIn(QStringLiteral("dee@example.com")));
    ASSERT_TRUE(limited.apiError());
    EXPECT_EQ(limited.apiError()->status(), 429);
    // The sixth request is refused before anything is mailed, so the count stays at five.
    EXPECT_EQ(codes.sent(), 5);
    // Another address is not held up.
    EXPECT_EQ(call("POST", "/auth/email/start", Json{{"email", "eve@example.com"}}).status, 200);
    // The clock has not been moved since the five requests, so exactly fifteen minutes later they
    // all drop out of the window together.
    advance(15 * kMinute);
    EXPECT_EQ(call("POST", "/auth/email/start", Json{{"email", "dee@example.com"}}).status, 200);
}

TEST_F(SignInTest, StartingRefusesWhatCannotBeAnAddressOrDelivered) {
    // In turn: nothing at all, no "@", two of them, a space before it, and a domain without a dot.
    for (const char* typed : {"", "no-at-sign", "two@@example.com", "a b@example.com", "x@nodot"}) {
        SCOPED_TRACE(typed);
        const Answer answer = call("POST", "/auth/email/start", Json{{"email", typed}});
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.error(), "invalid_email");
    }
    // A well-formed address whose mail cannot be sent gets a 503, which tells it apart from the
    // 400 for a bad address.
    codes.failing = true;
    const Answer undelivered =
        call("POST", "/auth/email/start", Json{{"email", "fay@example.com"}});
    EXPECT_EQ(undelivered.status, 503);
    EXPECT_EQ(undelivered.error(), "email_unavailable");
}

TEST_F(SignInTest, TokensAndCodesAreStoredOnlyAsDigests) {
    ASSERT_EQ(call("POST", "/auth/email/start", Json{{"email", "gil@example.com"}}).status, 200);
    const std::string pendingCode = *codes.last("gil@example.com");
    // The tables are dumped while the code is still waiting to be used, the time at which a plain
    // copy would be there to find.
    const auto whileWaiting = dumpTables(*openDatabase());
    for (const auto& [table, rows] : whileWaiting) {
        for (const auto& row : rows) {
            for (const std::string& cell : row)
                EXPECT_EQ(cell.find(pendingCode), std::string::npos) << table << ": " << cell;
        }
    }
    const std::string token = signIn("gil@example.com");
    // Searching for an empty string succeeds in any cell, so an empty token would make every cell
    // below look like a match.
    ASSERT_FALSE(token.empty());
    for (const auto& [table, rows] : dumpTables(*openDatabase())) {
        for (const auto& row : rows) {
            // Looks for the token anywhere within a cell, so one embedded in a longer value is
            // caught too.
            for (const std::string& cell : row)
                EXPECT_EQ(cell.find(token), std::string::npos) << table << ": " << cell;
        }
    }
}

TEST_F(SignInTest, ASessionEndsAfterThirtyDays) {
    const std::string token = signIn("hal@example.com");
    // One millisecond short of thirty days the token still works, and one millisecond later it
    // does not. The successful request in between shows that using a session does not extend it.
    advance(30LL * 24 * 60 * kMinute - 1);
    EXPECT_EQ(call("GET", "/auth/me", std::nullopt, token).status, 200);
    advance(1);
    EXPECT_EQ(call("GET", "/auth/me", std::nullopt, token).status, 401);
}

TEST_F(SignInTest, ProviderSignInWithoutAClientIdIsAClearRefusal) {
    auto api = client();
    // The refusal must arrive as an API error with a status and a name, not as a failure of some
    // other kind.
    const auto outcome = outcomeOf(api->signInWithGoogle(QStringLiteral("id-token")));
    ASSERT_TRUE(outcome.apiError()) << outcome.otherFailure();
    EXPECT_EQ(outcome.apiError()->status(), 403);
    EXPECT_EQ(outcome.apiError()->error(), QStringLiteral("provider_unavailable"));
    // An unknown provider gets a different error from a known one that has not been set up.
    EXPECT_EQ(
        call("POST", "/auth/session", Json{{"provider", "myspace"}, {"credential", "x"}}).error(),
        "invalid_provider");
}

} // namespace
} // namespace tarvelo::backend::testing
