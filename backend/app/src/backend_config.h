#pragma once

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace tarvelo::backend::app {

// The --config file: a JSON object whose keys, all optional, are
//   "google_client_id", "apple_client_id": the social sign-in providers' client ids;
//   "google_keys_file": the JWKS file of Google's signing keys, which Google sign-in checks
//   ID tokens against (needed with "google_client_id"; kept current outside the backend);
//   "database": a PostgreSQL connection string or URL; without it, SQLite in --data-dir;
//   "database_connections": how many connections one process opens to it at most (8);
//   "worker_threads": requests one process answers at once (8); a kept-alive connection holds
//   one while it lasts, so a process behind a busy load balancer wants many;
//   "smtp_url": the mail relay for sign-in codes ("smtp://relay:587"); without it, codes are
//   shown as a desktop notification; "smtp_user", "smtp_password": the relay's sign-in;
//   "mail_from": the codes' sender address.
// The environment variable TARVELO_BACKEND_ and the key in capitals (TARVELO_BACKEND_DATABASE)
// overrides the file's value, so secrets can stay out of the file.
struct BackendConfig {
    std::string googleClientId;
    std::string appleClientId;
    std::string googleKeysFile;
    std::string database;
    int databaseConnections = 8;
    int workerThreads = 8;
    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword;
    std::string mailFrom;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Looks up an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// An empty path gives the defaults (and the environment's overrides). Throws ConfigError for
// a file that cannot be read, is not such an object, has another key (a misspelt setting must
// not pass silently), a value of the wrong kind or a Google client id without its keys.
BackendConfig readConfig(const std::string& path, const Environment& environment = std::getenv);

} // namespace tarvelo::backend::app
