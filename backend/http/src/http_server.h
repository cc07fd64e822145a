#pragma once

#include "backend/http/src/router.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace tarvelo::backend::http {

// What one client may take of the server.
struct ServerLimits {
    // Bodies larger than this are refused with 413 before they are read.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    // A read or write that stalls this long ends its connection.
    std::chrono::seconds readTimeout{10};
    std::chrono::seconds writeTimeout{30};
    // An idle kept-alive connection is closed after this; a stop waits for it too.
    std::chrono::seconds keepAliveTimeout{2};
    std::size_t maxRequestsPerConnection = 100;
    // Connections served at once: a kept-alive connection holds its worker while it idles, so
    // there are enough for every client of a busy deployment.
    std::size_t workerThreads = 64;
    // Connections the kernel queues before they are accepted; the library's own 5 makes a
    // burst of clients wait a second for the SYN to be sent again.
    int listenBacklog = 1024;
};

// The HTTP/1.1 server of the backend over cpp-httplib: answers every request through the
// router on its own worker threads, several at once. listen() binds, run() serves until
// stop(), which may be called from any thread: it stops accepting, lets the requests in
// flight finish, and then run() returns.
class HttpServer {
public:
    HttpServer(const Router& router, ServerLimits limits = {});
    ~HttpServer();

    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds `host`:`port` (a free port when 0) and answers the port bound. Throws
    // std::runtime_error when it cannot.
    int listen(const std::string& host, int port);
    // Serves until stop(). Call once, after listen().
    void run();
    void stop();
    bool isRunning() const;

private:
    const Router& _router;
    const int _listenBacklog;
    std::unique_ptr<httplib::Server> _server;
    // The socket the library listens on, seen when it is made.
    int _listeningSocket = -1;
};

} // namespace tarvelo::backend::http
