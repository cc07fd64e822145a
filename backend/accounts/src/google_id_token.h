#pragma once

#include "backend/accounts/src/signing_keys.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tarvelo::backend::accounts {

// The person a checked Google ID token names.
struct GoogleIdentity {
    std::string subject;
    // Only an address Google has verified.
    std::optional<std::string> email;
};

// A token that is not a valid Google ID token for this deployment; the message says why,
// without echoing the token.
class IdTokenRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks Google ID tokens for one client id against the signing keys in a JWKS file, which
// the deployment keeps current (Google rotates its keys); the file is read again when it
// changes. Thread-safe.
class GoogleIdTokens {
public:
    GoogleIdTokens(std::string clientId, std::filesystem::path keysFile);

    // The token's identity when its RS256 signature is by one of the keys, its audience is
    // the client id, its issuer Google's and `nowMs` within its lifetime (a minute's skew
    // allowed). Throws IdTokenRejected otherwise, and std::runtime_error when the keys file
    // cannot be read.
    GoogleIdentity verify(const std::string& token, std::int64_t nowMs);

private:
    SigningKeys currentKeys();

    const std::string _clientId;
    const std::filesystem::path _keysFile;
    std::mutex _mutex;
    SigningKeys _keys;
    // The file's time and size when it was read.
    std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> _keysWritten;
};

} // namespace tarvelo::backend::accounts
