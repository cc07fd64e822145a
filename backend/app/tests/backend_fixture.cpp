/*
 * Runs the real backend on a thread of the test process and gives tests the means to talk to it.
 * SetUp writes the configuration, builds the server and starts serving; TearDown stops it and
 * joins the thread. Codes the backend sends land in CapturedCodes, from which signIn() takes them
 * to complete a sign-in over HTTP. The backend's threads and the test's share the codes and the
 * clock, hence the mutex and the atomics.
 */
#include "backend/app/tests/backend_fixture.h"

#include "backend/storage/src/postgres_database.h"
#include "backend/storage/src/sqlite_database.h"
#include "backend/storage/tests/test_store.h"
#include "tests/support/backend_client.h"

#include <fstream>
#include <httplib.h>

namespace tarvelo::backend::testing {

// A failed send stores and counts nothing. A newer code for the same address replaces the older
// one.
bool CapturedCodes::send(const std::string& email, const std::string& code) {
    if (failing)
        return false;
    std::lock_guard lock(_mutex);
    _codes[email] = code;
    ++_sent;
    return true;
}

std::optional<std::string> CapturedCodes::last(const std::string& email) const {
    std::lock_guard lock(_mutex);
    const auto found = _codes.find(email);
    if (found == _codes.end())
        return std::nullopt;
    // Returns a copy made under the lock, so a later send() cannot change what the test holds.
    return found->second;
}

int CapturedCodes::sent() const {
    std::lock_guard lock(_mutex);
    return _sent;
}

// Empty when the body is not JSON, not an object or has no "error" text, so tests can compare the
// result directly.
std::string Answer::error() const {
    const Json body = json();
    return body.is_object() && body.contains("error") && body["error"].is_string()
               ? body["error"].get<std::string>()
               : std::string();
}

void BackendFixture::SetUp() {
    ASSERT_TRUE(folder.isValid());
    app::BackendOptions options;
    options.dataDir = folder.filePath(QStringLiteral("data")).toStdString();
    // A copy, so adding the database leaves the test's own `configuration` as it was.
    Json config = configuration;
    if (storage::testing::onPostgres()) {
        _postgres = storage::testing::freshPostgresDatabase();
        config["database"] = _postgres;
    }
    // Without any keys no file is written, and the empty path makes readConfig use its defaults.
    if (!config.empty()) {
        options.configPath = folder.filePath(QStringLiteral("config.json")).toStdString();
        std::ofstream(options.configPath) << config.dump();
    }
    // The port stays at its default of 0, so each fixture gets a free one. The constructor binds
    // it, so port() is known before the thread starts.
    server = std::make_unique<app::BackendServer>(options, codes, [this] { return nowMs.load(); });
    _serving = std::thread([this] { server->run(); });
}

void BackendFixture::TearDown() {
    // There is no server if SetUp failed early, and then no thread to join either. Otherwise
    // stop() must come before join(), because run() returns only once the server ends.
    if (server) {
        server->stop();
        _serving.join();
    }
}

std::string BackendFixture::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(server->port());
}

std::unique_ptr<storage::Database> BackendFixture::openDatabase() const {
    if (!_postgres.empty())
        return storage::PostgresDatabase::open(_postgres);
    // Must match the data folder chosen in SetUp.
    return storage::SqliteDatabase::open(
        folder.filePath(QStringLiteral("data/backend.sqlite")).toStdString());
}

Answer BackendFixture::call(const std::string& method, const std::string& path,
                            const std::optional<Json>& body,
                            const std::optional<std::string>& token) {
    // A new client for each call, so no connection is carried over between requests.
    httplib::Client http("127.0.0.1", server->port());
    http.set_read_timeout(std::chrono::seconds(30));
    httplib::Headers headers;
    if (token)
        headers.emplace("Authorization", "Bearer " + *token);
    const std::string text = body ? body->dump() : std::string();
    const auto send = [&]() -> httplib::Result {
        if (method == "POST")
            return http.Post(path, headers, text, "application/json");
        if (method == "PATCH")
            return http.Patch(path, headers, text, "application/json");
        if (method == "DELETE")
            return http.Delete(path, headers, text, "application/json");
        // Any other method is sent as GET, and `body` is then ignored.
        return http.Get(path, headers);
    };
    const httplib::Result result = send();
    if (!result) {
        // Marks the test as failed but carries on; the caller gets an Answer with status 0.
        ADD_FAILURE() << method << " " << path << " got no answer";
        return {};
    }
    return {result->status, result->body, result->get_header_value("Content-Type")};
}

std::string BackendFixture::signIn(const std::string& email) {
    const Answer started = call("POST", "/auth/email/start", Json{{"email", email}});
    EXPECT_EQ(started.status, 200) << started.body;
    const auto code = codes.last(QString::fromStdString(email).trimmed().toLower().toStdString());
    if (!code) {
        ADD_FAILURE() << "no code was sent to " << email;
        return {};
    }
    const Answer verified =
        call("POST", "/auth/email/verify", Json{{"email", email}, {"code", *code}});
    EXPECT_EQ(verified.status, 200) << verified.body;
    const Json session = verified.json();
    // value() throws on anything but an object, hence the check; a missing token gives empty text.
    return session.is_object() ? session.value("token", std::string()) : std::string();
}

std::unique_ptr<api::TarveloApi> BackendFixture::client(const std::optional<std::string>& token) {
    auto api = tarvelo::testing::backendClientFor(baseUrl());
    if (token)
        api->setToken(QString::fromStdString(*token));
    return api;
}

} // namespace tarvelo::backend::testing
