#pragma once

#include "backend/accounts/src/code_sender.h"
#include "backend/app/src/backend_server.h"
#include "tarvelo_api/src/client.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

namespace tarvelo::backend::testing {

using Json = nlohmann::ordered_json;

// Keeps the codes the backend sends, as a person reading them would; fails on demand.
class CapturedCodes : public accounts::CodeSender {
public:
    bool send(const std::string& email, const std::string& code) override;
    std::optional<std::string> last(const std::string& email) const;
    int sent() const;

    std::atomic<bool> failing{false};

private:
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _codes;
    int _sent = 0;
};

// One HTTP answer as a test reads it.
struct Answer {
    int status = 0;
    std::string body;
    std::string contentType;
    // The body as JSON; discarded when it is not JSON.
    Json json() const { return Json::parse(body, nullptr, false); }
    std::string error() const;
};

// The whole backend in this process on 127.0.0.1, over a temporary data folder (or, beside a
// test cluster, a new PostgreSQL database), with a clock
// the test moves and the codes it sends kept in `codes`.
class BackendFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    std::string baseUrl() const;
    // Another connection to the backend's database, as another process would open.
    std::unique_ptr<storage::Database> openDatabase() const;
    // A request with `token` as bearer when given; a body is sent as JSON.
    Answer call(const std::string& method, const std::string& path,
                const std::optional<Json>& body = std::nullopt,
                const std::optional<std::string>& token = std::nullopt);
    // Signs `email` in by its code and answers the session token.
    std::string signIn(const std::string& email);
    // The app's own client against this backend, holding `token` when given.
    std::unique_ptr<api::TarveloApi> client(const std::optional<std::string>& token = {});

    void advance(std::int64_t ms) { nowMs += ms; }

    QTemporaryDir folder;
    // Configuration keys a test sets before SetUp, beside the database.
    Json configuration = Json::object();
    CapturedCodes codes;
    std::atomic<std::int64_t> nowMs{1'760'000'000'000};
    std::unique_ptr<app::BackendServer> server;

private:
    std::string _postgres;
    std::thread _serving;
};

} // namespace tarvelo::backend::testing
