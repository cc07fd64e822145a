/*
 * Turns a JSON Web Key Set into OpenSSL public keys and checks RS256 signatures with them.
 * fromJwks() filters the entries and has each remaining key built from its base64url modulus and
 * exponent; verifiesRs256() picks one by key id. Entries of another kind are skipped, but an RSA
 * signing key that cannot be built makes the whole load throw. Most OpenSSL objects sit in smart
 * pointers with their own free function, so early returns and throws release them.
 */
#include "backend/accounts/src/signing_keys.h"

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <stdexcept>

namespace tarvelo::backend::accounts {
namespace {

using Bignum = std::unique_ptr<BIGNUM, void (*)(BIGNUM*)>;

// The bytes are an unsigned big-endian number: the common exponent "AQAB" decodes to 01 00 01,
// which is 65537. A missing member arrives as "" and is refused as empty.
Bignum bignumOf(const std::string& base64Url) {
    const auto bytes = base64UrlDecoded(base64Url);
    if (!bytes || bytes->empty())
        throw std::runtime_error("a key's number is not base64url");
    return Bignum(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                            static_cast<int>(bytes->size()), nullptr),
                  BN_free);
}

std::shared_ptr<EVP_PKEY> rsaKey(const std::string& modulus, const std::string& exponent) {
    const Bignum n = bignumOf(modulus);
    const Bignum e = bignumOf(exponent);
    const std::unique_ptr<OSSL_PARAM_BLD, void (*)(OSSL_PARAM_BLD*)> builder(OSSL_PARAM_BLD_new(),
                                                                             OSSL_PARAM_BLD_free);
    // A failed BN_bin2bn() shows up here as a null n or e.
    if (!n || !e || !builder ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        throw std::runtime_error("cannot build an RSA key");
    // The builder only refers to n and e until this call copies them, so they must still be alive
    // here.
    const std::unique_ptr<OSSL_PARAM, void (*)(OSSL_PARAM*)> params(
        OSSL_PARAM_BLD_to_param(builder.get()), OSSL_PARAM_free);
    const std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), EVP_PKEY_CTX_free);
    // A plain pointer until the size check has passed, which is why the short-key branch frees it
    // by hand.
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        throw std::runtime_error("cannot build an RSA key");
    // Short keys are refused: a 1024-bit signature can be forged with enough money.
    if (EVP_PKEY_get_bits(key) < 2048) {
        EVP_PKEY_free(key);
        throw std::runtime_error("an RSA key is shorter than 2048 bits");
    }
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

std::string textOr(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

} // namespace

// Without the abort flag Qt skips invalid characters, and different texts would decode to the same
// bytes. An empty text is valid and gives an empty string, not none.
std::optional<std::string> base64UrlDecoded(const std::string& text) {
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded.toStdString();
}

SigningKeys SigningKeys::fromJwks(const std::string& json) {
    // Exceptions are off, so text that is not JSON gives a value that is no object and meets the
    // same error as a wrong structure.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object() || !document.contains("keys") || !document["keys"].is_array())
        throw std::runtime_error("not a JSON Web Key Set");
    SigningKeys keys;
    for (const nlohmann::json& key : document["keys"]) {
        // A key without an id is skipped because verification finds keys by id alone.
        if (!key.is_object() || textOr(key, "kty") != "RSA" || textOr(key, "kid").empty())
            continue;
        // Both members are optional: an absent one is accepted, a given one must fit. A key with
        // use "enc" is skipped, one with neither member is kept.
        const std::string use = textOr(key, "use"), alg = textOr(key, "alg");
        if ((!use.empty() && use != "sig") || (!alg.empty() && alg != "RS256"))
            continue;
        // When two entries share an id, the later one replaces the earlier.
        keys._keys[textOr(key, "kid")] = rsaKey(textOr(key, "n"), textOr(key, "e"));
    }
    return keys;
}

bool SigningKeys::verifiesRs256(const std::string& keyId, const std::string& input,
                                const std::string& signature) const {
    const auto found = _keys.find(keyId);
    if (found == _keys.end())
        return false;
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
    // Owned by the digest context and freed with it, so it must not be freed here.
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!context ||
        EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr,
                             found->second.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) <= 0)
        return false;
    // OpenSSL answers 1 for a match, 0 for a mismatch and may give a negative value for an error;
    // comparing with 1 turns both failures into false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(input.data()),
                            input.size()) == 1;
}

} // namespace tarvelo::backend::accounts
