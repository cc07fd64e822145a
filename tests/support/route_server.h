#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tarvelo::testing {

// A small HTTP server on 127.0.0.1 for tests: each GET path answers what was set for it,
// anything else 404. Serves on a thread of its own from construction to destruction.
class RouteServer {
public:
    RouteServer();
    ~RouteServer();

    // `path` answers `status` with a JSON `body`, and a Location header when `location` is
    // not empty.
    void set(const std::string& path, int status, std::string body, std::string location = {});
    // `path` answers 200 with `body` one byte every `interval`, as a stalling peer would.
    void setTrickle(const std::string& path, std::string body, std::chrono::milliseconds interval);
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    int requestCount(const std::string& path) const;

private:
    struct Answer {
        int status;
        std::string body;
        std::string location;
        std::chrono::milliseconds byteInterval{0};
    };

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::map<std::string, Answer> _answers;
    std::map<std::string, int> _counts;
};

} // namespace tarvelo::testing
