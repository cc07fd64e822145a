/*
 * Signs in with Google ID tokens that the test makes itself, against a backend that reads Google's
 * public keys from a local file. A TestSigner holds a private key, publishes its public half
 * through the fixture's key file and signs claims, so a test can change one claim, the header or
 * the key at a time. The tests cover which account a token leads to, which tokens are refused, and
 * how changes to the key file take effect.
 */
#include "backend/app/tests/backend_fixture.h"
#include "tarvelo_api/tests/outcome.h"

#include <QByteArray>
#include <fstream>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace tarvelo::backend::testing {
namespace {

using tarvelo::testing::outcomeOf;

constexpr const char* kClientId = "1234-test.apps.example";
constexpr std::int64_t kNow = 1'760'000'000; // the fixture's clock, in seconds

// JWTs and JWKs use the URL-safe alphabet without "=" at the end; plain Base64 would not be valid
// in either.
std::string base64Url(const std::string& bytes) {
    return QByteArray::fromStdString(bytes)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// An RSA key made for this test alone, signing tokens as Google signs its ID tokens.
class TestSigner {
public:
    // Each signer generates a new key, so two signers with the same id still have different keys.
    // The refusal test relies on this for its stranger.
    explicit TestSigner(std::string keyId)
        : keyId(std::move(keyId))
        , _key(EVP_RSA_gen(2048), EVP_PKEY_free) {}

    // The public half as one entry of a JWKS document.
    Json jwk() const {
        return {{"kty", "RSA"},   {"kid", keyId},     {"use", "sig"},
                {"alg", "RS256"}, {"n", number("n")}, {"e", number("e")}};
    }

    // Signs with RSA and SHA-256 whatever the header says, which lets a test send a header whose
    // "alg" does not fit the signature. The signature covers the encoded header and claims with
    // the dot between them.
    std::string token(const Json& claims, const Json& header) const {
        const std::string input = base64Url(header.dump()) + "." + base64Url(claims.dump());
        const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                         EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, _key.get());
        std::size_t length = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(input.data());
        // With no buffer this call only reports the largest signature size. The second call writes
        // the signature and sets the length; for a 2048-bit key it is 256 bytes.
        EVP_DigestSign(context.get(), nullptr, &length, data, input.size());
        std::string signature(length, '\0');
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       data, input.size());
        return input + "." + base64Url(signature);
    }
    std::string token(const Json& claims) const {
        return token(claims, {{"alg", "RS256"}, {"kid", keyId}, {"typ", "JWT"}});
    }

    const std::string keyId;

private:
    // Gives a key parameter as a JWK wants it: big-endian, without leading zero bytes, in
    // Base64Url. The usual exponent 65537 is the bytes 01 00 01 and becomes "AQAB".
    std::string number(const char* name) const {
        BIGNUM* value = nullptr;
        // As value is null, OpenSSL allocates the number here, and it has to be freed below.
        EVP_PKEY_get_bn_param(_key.get(), name, &value);
        std::string bytes(static_cast<std::size_t>(BN_num_bytes(value)), '\0');
        BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(value);
        return base64Url(bytes);
    }

    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> _key;
};

// A token that is accepted as it stands, issued ten seconds ago and valid for an hour in all. The
// capitals in the address are deliberate input: the first test expects it back in lower case.
Json googleClaims() {
    return {{"iss", "https://accounts.google.com"},
            {"aud", kClientId},
            {"sub", "110248495921238986420"},
            {"email", "Ana@Example.com"},
            {"email_verified", true},
            {"iat", kNow - 10},
            {"exp", kNow + 3590}};
}

class GoogleSignInTest : public BackendFixture {
public:
    // The key file and the configuration are filled in before the base SetUp runs, so they are
    // ready for whatever it builds from them.
    void SetUp() override {
        keysFile = folder.filePath(QStringLiteral("google-keys.json")).toStdString();
        publish(Json::array({google.jwk()}));
        configuration = {{"google_client_id", kClientId}, {"google_keys_file", keysFile}};
        BackendFixture::SetUp();
    }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so a
    // request made next reads the complete text.
    void publish(const Json& keys) { std::ofstream(keysFile) << Json{{"keys", keys}}.dump(); }
    // Hides the fixture's signIn, which signs in by email; tests that want that one name
    // BackendFixture explicitly.
    Answer signIn(const std::string& credential) {
        return call("POST", "/auth/session",
                    Json{{"provider", "google"}, {"credential", credential}});
    }

    TestSigner google{"key-1"};
    std::string keysFile;
};

TEST_F(GoogleSignInTest, AGoogleTokenSignsTheSamePersonIntoOneAccount) {
    auto api = client();
    const auto session =
        outcomeOf(api->signInWithGoogle(QString::fromStdString(google.token(googleClaims()))));
    ASSERT_TRUE(session.value) << session.otherFailure();
    EXPECT_EQ(session.value->user.provider, QStringLiteral("google"));
    EXPECT_EQ(session.value->user.email, QStringLiteral("ana@example.com"));
    EXPECT_EQ(call("GET", "/auth/me", std::nullopt, session.value->token.toStdString()).status,
              200);

    Json later = googleClaims();
    later["iss"] = "accounts.google.com";
    later["email"] = "ana.new@example.com";
    EXPECT_EQ(signIn(google.token(later)).json()["user"]["id"],
              session.value->user.id.toStdString())
        << "the person is Google's subject, not the address";
}

TEST_F(GoogleSignInTest, AVerifiedAddressJoinsItsAccountAndAnUnverifiedOneIsNotTaken) {
    const std::string token = BackendFixture::signIn("bo@example.com");
    const Answer me = call("GET", "/auth/me", std::nullopt, token);
    Json claims = googleClaims();
    claims["email"] = "bo@example.com";
    EXPECT_EQ(signIn(google.token(claims)).json()["user"]["id"], me.json()["user"]["id"]);

    // A new subject claims an address that Google has not verified. The sign-in succeeds, but the
    // account carries no email, so the address stays free for whoever can receive its code.
    claims["sub"] = "someone-else";
    claims["email"] = "cy@example.com";
    claims["email_verified"] = false;
    const Answer unverified = signIn(google.token(claims));
    ASSERT_EQ(unverified.status, 200) << unverified.body;
    EXPECT_TRUE(unverified.json()["user"]["email"].is_null()) << unverified.body;
    EXPECT_EQ(BackendFixture::signIn("cy@example.com").empty(), false);
}

TEST_F(GoogleSignInTest, ATokenThatIsNotGooglesForThisAppIsRefused) {
    const TestSigner stranger{"key-1"}; // Google's key id, another key
    // Changes one claim of a good token and signs the result again, so a refusal can only come
    // from that claim. A null value removes the claim.
    const auto with = [](const char* claim, const Json& value) {
        Json claims = googleClaims();
        if (value.is_null())
            claims.erase(claim);
        else
            claims[claim] = value;
        return claims;
    };
    // The case of changed claims keeps this token's header and signature and replaces only the
    // part between the two dots.
    const std::string good = google.token(googleClaims());
    // The header says "none", but token() signs all the same. The case below cuts the text after
    // the last dot, leaving the empty signature that an unsigned JWT has.
    const std::string unsignedToken =
        google.token(googleClaims(), {{"alg", "none"}, {"kid", "key-1"}});
    struct Case {
        const char* name;
        std::string token;
    } cases[] = {
        {"another app's", google.token(with("aud", "999-other.apps.example"))},
        {"another issuer's", google.token(with("iss", "https://accounts.example.org"))},
        {"expired past the skew", google.token(with("exp", kNow - 61))},
        {"issued in the future", google.token(with("iat", kNow + 120))},
        {"without a subject", google.token(with("sub", nullptr))},
        {"signed by another key", stranger.token(googleClaims())},
        {"signed by an unknown key id", TestSigner{"key-2"}.token(googleClaims())},
        {"claims changed after signing", good.substr(0, good.find('.') + 1) +
                                             base64Url(with("sub", "victim").dump()) +
                                             good.substr(good.rfind('.'))},
        {"unsigned", unsignedToken.substr(0, unsignedToken.rfind('.') + 1)},
        {"signed with another algorithm",
         google.token(googleClaims(), {{"alg", "HS256"}, {"kid", "key-1"}})},
        {"no token at all", "not-a-token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = signIn(c.token);
        EXPECT_EQ(answer.status, 401) << answer.body;
        EXPECT_EQ(answer.error(), "invalid_credential");
    }
    // Together with the refused case this brackets the tolerance: 30 seconds past expiry is
    // accepted, 61 is not.
    EXPECT_EQ(signIn(google.token(with("exp", kNow - 30))).status, 200) << "within the skew";
}

TEST_F(GoogleSignInTest, KeysGoogleRotatesInAreReadFromTheFileAgain) {
    const TestSigner next{"key-2"};
    // The signature is good, but key-2 is not in the file yet. The same signer is accepted once
    // the file lists both keys, with the backend still running.
    EXPECT_EQ(signIn(next.token(googleClaims())).status, 401);
    publish(Json::array({google.jwk(), next.jwk()}));
    EXPECT_EQ(signIn(next.token(googleClaims())).status, 200);
    std::filesystem::remove(keysFile);
    // This signer was accepted a moment ago, so keys kept in memory would still let it in. With
    // the file gone the answer must be 503, which blames the provider's keys, and not 401, which
    // would blame the token.
    const Answer unreadable = signIn(next.token(googleClaims()));
    EXPECT_EQ(unreadable.status, 503);
    EXPECT_EQ(unreadable.error(), "provider_unavailable");
}

} // namespace
} // namespace tarvelo::backend::testing
