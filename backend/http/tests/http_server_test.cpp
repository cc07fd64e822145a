/*
 * Runs a real HttpServer on a free loopback port and checks its behaviour under stalled clients,
 * parallel requests, oversized bodies and a stop. Each test calls start() with its limits, which
 * binds and then serves on a separate thread, and talks to the server over actual sockets. The
 * slow route and its slowStarted flag let a test act while a request is known to be in its
 * handler.
 */
#include "backend/http/src/http_server.h"

#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvelo::backend::http {
namespace {

using namespace std::chrono_literals;

// A router with a quick route and one that takes `slowFor`, on a server of `limits`.
class ServerFixture : public ::testing::Test {
protected:
    void start(ServerLimits limits) {
        router.add("GET", "/quick", [](const HttpRequest&, const PathParams&) {
            return jsonReply(Json{{"quick", true}});
        });
        router.add("GET", "/slow", [this](const HttpRequest&, const PathParams&) {
            slowStarted = true;
            std::this_thread::sleep_for(slowFor);
            return jsonReply(Json{{"slow", true}});
        });
        router.add("POST", "/echo", [](const HttpRequest& r, const PathParams&) {
            return jsonReply(Json{{"bytes", r.body.size()}});
        });
        server = std::make_unique<HttpServer>(router, limits);
        // Binding happens here, before the thread starts, so the port is known and clients can
        // connect even if run() has not begun to accept.
        port = server->listen("127.0.0.1", 0);
        serving = std::thread([this] { server->run(); });
    }
    // GET /slow on a thread of its own, once the server is in its handler.
    std::future<httplib::Result> slowRequest() {
        auto slow = std::async(std::launch::async, [this] {
            httplib::Client client("127.0.0.1", port);
            return client.Get("/slow");
        });
        // The flag is set by the handler itself, so returning means the request is in flight. It
        // is never reset, so only the first call in a test really waits.
        while (!slowStarted)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return slow;
    }
    void TearDown() override {
        // A test may have stopped and joined the server already, and joining a thread twice would
        // throw.
        if (serving.joinable()) {
            server->stop();
            serving.join();
        }
    }

    // Declared before the server, so it is destroyed after it: the server keeps a reference to
    // this router.
    Router router;
    std::unique_ptr<HttpServer> server;
    std::thread serving;
    int port = 0;
    std::chrono::milliseconds slowFor{1500};
    std::atomic<bool> slowStarted{false};
};

// A connection that sends half a request and then nothing.
int stalledConnection(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The blank line that ends the headers is left out, so the server goes on waiting for more.
    // The -1 keeps the string's closing NUL from being sent.
    const char partial[] = "GET /quick HTTP/1.1\r\nHost: x\r\n";
    EXPECT_GT(::send(fd, partial, sizeof partial - 1, 0), 0);
    return fd;
}

TEST_F(ServerFixture, AStalledClientHoldsUpNobodyAndIsCutOff) {
    ServerLimits limits;
    limits.readTimeout = 1s;
    limits.keepAliveTimeout = 1s;
    // One worker is held by the stalled connection and the other answers /quick. With a single
    // worker, the quick request would have to wait for the read timeout.
    limits.workerThreads = 2;
    start(limits);
    const int stalled = stalledConnection(port);
    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Get("/quick");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Once its read times out, the server answers the stalled request 400 and closes it.
    timeval wait{5, 0};
    // Bounds each recv() to 5 seconds, so a server that never closes the connection fails the 4
    // second check and does not hang the test.
    setsockopt(stalled, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const auto start = std::chrono::steady_clock::now();
    std::string received;
    char buffer[512];
    for (ssize_t got; (got = ::recv(stalled, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, static_cast<std::size_t>(got));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the connection was not closed";
    EXPECT_TRUE(received.empty() || received.starts_with("HTTP/1.1 400")) << received;
    ::close(stalled);
}

TEST_F(ServerFixture, RequestsAreAnsweredSideBySide) {
    start({});
    auto slow = slowRequest();
    httplib::Client client("127.0.0.1", port);
    const auto quick = client.Get("/quick");
    ASSERT_TRUE(quick);
    // The slow handler sleeps 1.5 seconds, so its future must still be pending when the quick
    // answer is in.
    EXPECT_EQ(slow.wait_for(0s), std::future_status::timeout)
        << "the quick answer did not wait for the slow one";
    EXPECT_EQ(slow.get()->status, 200);
}

TEST_F(ServerFixture, ABodyOverTheLimitIsRefusedWithoutBeingServed) {
    ServerLimits limits;
    limits.maxBodyBytes = 1024;
    start(limits);
    httplib::Client client("127.0.0.1", port);
    // Exactly 1024 bytes still pass, and one more is refused.
    const auto small = client.Post("/echo", std::string(1024, 'x'), "application/json");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->body, R"({"bytes":1024})");
    const auto large = client.Post("/echo", std::string(1025, 'x'), "application/json");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    // The library refuses this body itself, and the server's error handler gives the answer its
    // JSON form.
    EXPECT_EQ(large->body, R"({"error":"request_too_large"})");
}

TEST_F(ServerFixture, StoppingLetsTheRequestInFlightFinish) {
    start({});
    auto slow = slowRequest();
    // Called while the slow handler is still asleep. The join returns only once run() has ended,
    // and the client must still receive its full answer.
    server->stop();
    serving.join();
    const auto answer = slow.get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"slow":true})");
    httplib::Client late("127.0.0.1", port);
    EXPECT_FALSE(late.Get("/quick")) << "a stopped server takes no new request";
}

} // namespace
} // namespace tarvelo::backend::http
