#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace tarvelo::backend::accounts {

// A JSON Web Key Set's RSA keys by key id, as an identity provider publishes them. Immutable
// once built, so any thread may verify with it.
class SigningKeys {
public:
    // Parses a JWKS document ({"keys": [{"kty": "RSA", "kid", "n", "e", ...}]}); keys of other
    // types or uses are left out. Throws std::runtime_error for text that is no key set.
    static SigningKeys fromJwks(const std::string& json);

    bool empty() const { return _keys.empty(); }
    // Whether `signature` is the RS256 (RSASSA-PKCS1-v1_5 with SHA-256) signature of `input`
    // by the key `keyId`; false for an unknown key.
    bool verifiesRs256(const std::string& keyId, const std::string& input,
                       const std::string& signature) const;

private:
    std::map<std::string, std::shared_ptr<EVP_PKEY>> _keys;
};

// base64url without padding, as JSON Web Tokens write their parts; none for other text.
std::optional<std::string> base64UrlDecoded(const std::string& text);

} // namespace tarvelo::backend::accounts
