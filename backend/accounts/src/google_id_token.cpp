/*
 * Checks a Google ID token against keys read from a local file and extracts the person it names.
 * verify() splits the token at its two dots, checks the header and the signature, and only then
 * parses the claims; the first check that fails throws. The keys are cached behind a mutex and
 * reloaded when the file's time or size changes. Callers pass milliseconds, while the token's own
 * times are in seconds.
 */
#include "backend/accounts/src/google_id_token.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarvelo::backend::accounts {
namespace {

constexpr std::int64_t kSkewSeconds = 60;

// Parsing runs with exceptions off, so broken JSON gives a discarded value that is no object. Bad
// base64url, bad JSON and JSON of another type therefore all end in the same rejection.
nlohmann::json jsonPart(const std::string& part) {
    const auto bytes = base64UrlDecoded(part);
    nlohmann::json json = bytes ? nlohmann::json::parse(*bytes, nullptr, false) : nullptr;
    if (!json.is_object())
        throw IdTokenRejected("the token is not a JSON Web Token");
    return json;
}

// Accepts any JSON number; a fraction is cut off by the conversion.
std::int64_t secondsOf(const nlohmann::json& claims, const char* name) {
    const auto found = claims.find(name);
    if (found == claims.end() || !found->is_number())
        throw IdTokenRejected(std::string("the token has no \"") + name + "\"");
    return found->get<std::int64_t>();
}

// A missing member and one of another type both give "", so callers need only test for emptiness.
std::string textOf(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// The audience may be one string or an array of them; in an array one matching entry is enough,
// and entries of other types are passed over.
bool audienceIs(const nlohmann::json& audience, const std::string& clientId) {
    if (audience.is_string())
        return audience.get<std::string>() == clientId;
    if (!audience.is_array())
        return false;
    for (const nlohmann::json& entry : audience)
        if (entry.is_string() && entry.get<std::string>() == clientId)
            return true;
    return false;
}

} // namespace

GoogleIdTokens::GoogleIdTokens(std::string clientId, std::filesystem::path keysFile)
    : _clientId(std::move(clientId))
    , _keysFile(std::move(keysFile)) {}

// Returns a copy, so the lock is not held while a signature is checked. Copying is cheap, as the
// keys themselves are shared pointers.
SigningKeys GoogleIdTokens::currentKeys() {
    std::lock_guard lock(_mutex);
    std::error_code timeError, sizeError;
    // Taken before the file is read: if the file is replaced meanwhile, the older stamp is kept
    // and the next call loads it again.
    const auto written = std::make_pair(std::filesystem::last_write_time(_keysFile, timeError),
                                        std::filesystem::file_size(_keysFile, sizeError));
    if (timeError || sizeError)
        throw std::runtime_error("cannot read the Google keys " + _keysFile.string());
    // Before the first load _keysWritten is empty and differs from any stamp, so the file is read.
    if (written != _keysWritten) {
        std::ifstream file(_keysFile);
        std::stringstream text;
        text << file.rdbuf();
        if (!file)
            throw std::runtime_error("cannot read the Google keys " + _keysFile.string());
        // When parsing throws, both the old keys and the old stamp stay, and the next call tries
        // the file again.
        _keys = SigningKeys::fromJwks(text.str());
        _keysWritten = written;
    }
    return _keys;
}

GoogleIdentity GoogleIdTokens::verify(const std::string& token, std::int64_t nowMs) {
    // For "h.c.s" the dots are at 1 and 3: the header is "h", the signed text "h.c", the claims
    // "c" and the signature "s". A third dot is refused.
    const auto firstDot = token.find('.');
    const auto secondDot = token.find('.', firstDot == std::string::npos ? 0 : firstDot + 1);
    if (firstDot == std::string::npos || secondDot == std::string::npos ||
        token.find('.', secondDot + 1) != std::string::npos)
        throw IdTokenRejected("the token is not a JSON Web Token");
    const nlohmann::json header = jsonPart(token.substr(0, firstDot));
    // The algorithm is fixed here, never taken from the token: "none" or HS256 with the
    // public key as secret would otherwise pass.
    const std::string keyId = textOf(header, "kid");
    if (textOf(header, "alg") != "RS256" || keyId.empty())
        throw IdTokenRejected("the token is not signed with RS256");
    const auto signature = base64UrlDecoded(token.substr(secondDot + 1));
    // The signature covers the encoded text as sent, not the decoded JSON, so the substring must
    // be passed on unchanged.
    if (!signature || !currentKeys().verifiesRs256(keyId, token.substr(0, secondDot), *signature))
        throw IdTokenRejected("the token's signature does not match Google's keys");
    const nlohmann::json claims = jsonPart(token.substr(firstDot + 1, secondDot - firstDot - 1));
    const std::string issuer = textOf(claims, "iss");
    if (issuer != "accounts.google.com" && issuer != "https://accounts.google.com")
        throw IdTokenRejected("the token was not issued by Google");
    if (!claims.contains("aud") || !audienceIs(claims["aud"], _clientId))
        throw IdTokenRejected("the token is for another application");
    const std::int64_t now = nowMs / 1000;
    // With exp = 1000 the token passes up to second 1059 and is refused from 1060. With iat = 1000
    // it passes from second 940 on.
    if (secondsOf(claims, "exp") + kSkewSeconds <= now)
        throw IdTokenRejected("the token has expired");
    if (secondsOf(claims, "iat") - kSkewSeconds > now)
        throw IdTokenRejected("the token is not valid yet");
    const std::string subject = textOf(claims, "sub");
    if (subject.empty())
        throw IdTokenRejected("the token names no account");
    GoogleIdentity identity{subject, std::nullopt};
    const auto verified = claims.find("email_verified");
    // The claim is accepted as the boolean true or the text "true". Anything else leaves the
    // address out but still returns the identity.
    const bool emailVerified = verified != claims.end() &&
                               ((verified->is_boolean() && verified->get<bool>()) ||
                                (verified->is_string() && verified->get<std::string>() == "true"));
    if (emailVerified && !textOf(claims, "email").empty())
        identity.email = textOf(claims, "email");
    return identity;
}

} // namespace tarvelo::backend::accounts
