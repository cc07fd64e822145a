#pragma once

#include "tests/fake_backend/backend_state.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace tarvelo::fake_backend {

// One request as it reached the fake backend.
struct RecordedRequest {
    std::string method;
    // The request target as sent: the path with its query, still percent-encoded.
    std::string target;
    std::string path;
    std::string query;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
    // The body as JSON; discarded JSON when it is not JSON.
    Json json() const;
    // One decoded query parameter ("+" read as a space).
    std::optional<std::string> param(const std::string& name) const;
    // "METHOD target".
    std::string line() const { return method + " " + target; }
};

// How a scripted route fails: built by one of the factories, then narrowed.
struct RouteFailure {
    // Answers `status` with `body` instead of serving the request.
    static RouteFailure answer(int status, std::string body = R"({"error":"scripted_failure"})",
                               std::string contentType = "application/json");
    // Closes the connection without any answer.
    static RouteFailure dropConnection();
    // Serves the request normally after `delay`.
    static RouteFailure slow(std::chrono::milliseconds delay);

    RouteFailure& withHeader(std::string name, std::string value);
    RouteFailure& after(std::chrono::milliseconds wait);
    // The first `count` matching requests are served normally.
    RouteFailure& skipping(int count);
    // Only `count` matching requests fail (all, by default).
    RouteFailure& times(int count);

    std::optional<int> status;
    std::string body;
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers;
    std::chrono::milliseconds delay{0};
    bool drop = false;
    int skipCount = 0;
    int failCount = -1;
};

// The backend on 127.0.0.1 for tests and for trying the app: serves every backend
// operation from memory, records every request, and can be told to fail a route. Requests
// are served on the server's own threads; every method may be called from any thread.
class FakeBackend {
public:
    // Listens on `port`, or on a free one when 0. Throws std::runtime_error when it cannot.
    explicit FakeBackend(int port = 0);
    ~FakeBackend();

    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    int port() const { return _port; }
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const;

    // Adds accounts, sessions, words, explanations and e-mail rules (see BackendState::seed).
    void seed(const Json& seed);
    // Runs `fn` on the state under the server's lock.
    template <typename Fn> auto withState(Fn fn) {
        std::lock_guard lock(_mutex);
        return fn(_state);
    }

    // Called with every request as it arrives, under the server's lock, on a server thread.
    void setRequestObserver(std::function<void(const RecordedRequest&)> observer);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method,
                                            const std::string& path) const;
    void clearRequests();

    // Fails requests whose method matches and whose path equals `path` (or starts with it,
    // when `path` ends in "*").
    void failRoute(const std::string& method, const std::string& path, RouteFailure failure);
    void clearFailures();

private:
    struct ScriptedFailure {
        std::string method;
        std::string path;
        RouteFailure failure;
        int seen = 0;
    };

    void serve(const httplib::Request& request, httplib::Response& response);
    std::optional<RouteFailure> failureFor(const std::string& method, const std::string& path);

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    BackendState _state;
    std::vector<RecordedRequest> _requests;
    std::vector<ScriptedFailure> _failures;
    std::function<void(const RecordedRequest&)> _requestObserver;
};

} // namespace tarvelo::fake_backend
