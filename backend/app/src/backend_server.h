#pragma once

#include "backend/accounts/src/code_sender.h"
#include "backend/app/src/backend_options.h"
#include "backend/http/src/http_server.h"
#include "backend/routes/src/backend_context.h"
#include "backend/storage/src/database.h"

#include <atomic>
#include <memory>
#include <stdexcept>

namespace tarvelo::backend::app {

// Why the backend cannot start: the data folder, the database, the configuration, the port.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole backend on one data folder: opens and migrates the database, registers every
// route and binds the port; run() serves until stop() (from any thread), which lets the
// requests in flight finish. A stop() that comes before run() began waits for it to begin,
// so run() must be called.
class BackendServer {
public:
    // Throws StartupError. `codeSender` must outlive the server.
    BackendServer(const BackendOptions& options, accounts::CodeSender& codeSender,
                  storage::Clock clock = storage::wallClockMs, http::ServerLimits limits = {});
    ~BackendServer();

    int port() const { return _port; }
    void run();
    void stop();

private:
    std::unique_ptr<storage::Database> _database;
    std::unique_ptr<routes::BackendContext> _context;
    http::Router _router;
    std::unique_ptr<http::HttpServer> _server;
    int _port = 0;
    std::atomic<bool> _finished{false};
};

} // namespace tarvelo::backend::app
