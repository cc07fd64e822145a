#pragma once

#include <stdexcept>
#include <string>

namespace tarvelo::backend::app {

// The --config file: a JSON object whose keys, all optional, are
//   "google_client_id", "apple_client_id": the social sign-in providers' client ids.
struct BackendConfig {
    std::string googleClientId;
    std::string appleClientId;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An empty path gives the defaults. Throws ConfigError for a file that cannot be read, is
// not such an object, or has another key (a misspelt setting must not pass silently).
BackendConfig readConfig(const std::string& path);

} // namespace tarvelo::backend::app
