/*
 * Puts the backend together in order of dependency: configuration, database, context, routes, then
 * the listening port. Each later part works on references to earlier ones, so the order of
 * construction matters. Serving is separate: run() and stop() are meant for different threads and
 * meet through `_finished` and the server's own running state.
 */
#include "backend/app/src/backend_server.h"

#include "backend/app/src/backend_config.h"
#include "backend/routes/src/backend_routes.h"
#include "backend/storage/src/data_dir.h"
#include "backend/storage/src/postgres_database.h"
#include "backend/storage/src/schema.h"
#include "backend/storage/src/sqlite_database.h"

#include <QTimeZone>
#include <thread>

namespace tarvelo::backend::app {

BackendServer::BackendServer(const BackendOptions& options, accounts::CodeSender& codeSender,
                             storage::Clock clock, http::ServerLimits limits) {
    BackendConfig config;
    try {
        config = readConfig(options.configPath);
        if (config.database.empty())
            _database = storage::SqliteDatabase::open(storage::prepareDataDir(options.dataDir));
        else
            _database =
                storage::PostgresDatabase::open(config.database, config.databaseConnections);
        // The schema must be current before the context and the routes get hold of the database.
        storage::migrate(*_database, storage::backendMigrations());
    } catch (const std::exception& e) {
        throw StartupError(e.what());
    }
    _context = std::make_unique<routes::BackendContext>(*_database, codeSender, std::move(clock));
    _context->timeZone = QTimeZone::systemTimeZoneId().toStdString();
    // Qt gives an empty id when it cannot determine the system's time zone.
    if (_context->timeZone.empty())
        _context->timeZone = "UTC";
    _context->googleClientId = config.googleClientId;
    _context->appleClientId = config.appleClientId;
    if (!config.googleClientId.empty())
        _context->googleIdTokens = std::make_shared<accounts::GoogleIdTokens>(
            config.googleClientId, config.googleKeysFile);
    routes::registerBackendRoutes(_router, *_context, options.lexiconPath);
    _server = std::make_unique<http::HttpServer>(_router, limits);
    try {
        // Keeps the port that listen() answers, since a requested port of 0 leaves the choice
        // open.
        _port = _server->listen(options.host, options.port);
    } catch (const std::exception& e) {
        throw StartupError(e.what());
    }
}

// Members are destroyed in reverse order of declaration: the server goes first, then the router,
// the context and the database they use.
BackendServer::~BackendServer() = default;

void BackendServer::run() {
    _server->run();
    // Lets a stop() that comes after the run has ended leave its waiting loop.
    _finished = true;
}

void BackendServer::stop() {
    // The server ignores a stop before it runs; a signal can come that early.
    while (!_finished && !_server->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    _server->stop();
}

} // namespace tarvelo::backend::app
