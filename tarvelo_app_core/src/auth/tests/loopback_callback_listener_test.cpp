/*
 * Drives the loopback HTTP listener with raw sockets, so that partial, malformed, oversized and
 * silent requests can be sent byte for byte. Each peer makes blocking calls on its own thread and
 * returns what it saw through a future, while the test thread turns the event loop the listener
 * depends on. The tests compare both ends: the status line the peer read and the values that the
 * callback signal delivered to the fixture.
 */
#include "tarvelo_app_core/src/auth/loopback_callback_listener.h"
#include "tests/support/async_wait.h"

#include <QUrl>
#include <arpa/inet.h>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using tarvelo::app_core::auth::LoopbackCallbackListener;
using tarvelo::testing::waitUntil;

namespace {

// What a peer on 127.0.0.1 saw: the answer's first line, and whether the listener closed
// the connection within the wait ("open" when it did not).
struct PeerView {
    // Empty when no byte arrived, whether the connection was refused, dropped or just silent.
    std::string statusLine;
    bool closed = false;
};

// A raw peer on its own thread, so the listener's event loop keeps turning meanwhile:
// connects, sends `request`, optionally holds the connection silent, and reads until the
// listener closes or `wait` passes.
PeerView visit(quint16 port, std::string request, std::chrono::milliseconds wait) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    PeerView view;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // A refused connection counts as closed, with an empty status line, just like one accepted
        // and dropped unanswered.
        view.closed = true;
        return view;
    }
    for (std::size_t sent = 0; sent < request.size();) {
        // The listener may close before the whole request is out. Without MSG_NOSIGNAL, writing to
        // such a connection would raise SIGPIPE and end the test process.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // Ends only the sending; an answer may already be on its way, so reading still follows.
        if (n <= 0)
            break;
        sent += std::size_t(n);
    }
    std::string received;
    // One deadline for all reads: each poll gets only the time left, so an answer that trickles in
    // cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both mean the
        // connection is gone. Leaving the loop through the deadline keeps closed at false.
        if (n <= 0) {
            view.closed = true;
            break;
        }
        received.append(buffer, std::size_t(n));
    }
    ::close(fd);
    // Without a line break, find returns npos and the whole text is kept.
    view.statusLine = received.substr(0, received.find("\r\n"));
    return view;
}

class LoopbackCallbackListenerTest : public ::testing::Test {
protected:
    // The tests go past each of these limits: a head of over 9000 bytes against 8192, a fourth
    // connection against three, and peers that stay silent for up to 2 s against 400 ms.
    LoopbackCallbackListenerTest()
        : listener(QStringLiteral("oauth2/callback"),
                   [](const QVariantMap& values) {
                       return QStringLiteral("page for ") +
                              values.value(QStringLiteral("state")).toString();
                   },
                   {.headBytes = 8 * 1024, .connections = 3, .requestTime = 400ms}) {
        EXPECT_TRUE(listener.listen());
        QObject::connect(&listener, &LoopbackCallbackListener::callbackReceived,
                         [this](const QVariantMap& values) { received.append(values); });
    }

    quint16 port() const { return quint16(QUrl(listener.callback()).port()); }

    // Runs one peer to its end. The async policy is required: a deferred call would run inside
    // get() on this thread, where the listener could not answer. The wait turns the event loop and
    // lasts 2 s longer than the peer's own, so that get() finds the result ready.
    PeerView visitAndWait(std::string request, std::chrono::milliseconds wait = 2s) {
        auto view = std::async(std::launch::async, visit, port(), std::move(request), wait);
        waitUntil([&] { return view.wait_for(0ms) == std::future_status::ready; }, wait + 2s);
        return view.get();
    }

    LoopbackCallbackListener listener;
    QList<QVariantMap> received;
};

} // namespace

TEST_F(LoopbackCallbackListenerTest, OnlyTheCallbackIsServedAndEverythingElseIsClosed) {
    EXPECT_EQ(listener.callback().left(17), QStringLiteral("http://127.0.0.1:"));
    struct Case {
        const char* name;
        std::string request;
        std::string statusLine;
    };
    // Each callback-like request has its own state, so a wrongly accepted one can be told by its
    // value. The oversized head never ends with a blank line, so its 431 has to come from the size
    // alone.
    const Case cases[] = {
        {"the callback", "GET /oauth2/callback?code=4%2FP7&state=s1 HTTP/1.1\r\nHost: x\r\n\r\n",
         "HTTP/1.1 200 OK"},
        {"another path", "GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"a longer path", "GET /oauth2/callback/x?state=s2 HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
        {"an absolute target", "GET http://evil.test/oauth2/callback?state=s3 HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
        {"another method", "POST /oauth2/callback?state=s4 HTTP/1.1\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed"},
        {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a head past 8 KiB", "GET /oauth2/callback?state=" + std::string(9000, 'a'),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"half a request, then silence", "GET /oauth2/call", "HTTP/1.1 408 Request Timeout"},
        {"silence", "", "HTTP/1.1 408 Request Timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PeerView view = visitAndWait(c.request);
        EXPECT_EQ(view.statusLine, c.statusLine);
        EXPECT_TRUE(view.closed) << "the connection stayed open";
    }
    // Counted over the whole table: only the first request may be reported.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].value(QStringLiteral("code")), QStringLiteral("4/P7"));
    EXPECT_EQ(received[0].value(QStringLiteral("state")), QStringLiteral("s1"));
}

TEST_F(LoopbackCallbackListenerTest, AFewConnectionsAtOnceAndTheRestAreClosedAtOnce) {
    std::vector<std::future<PeerView>> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back(std::async(std::launch::async, visit, port(), std::string(), 2s));
    // Until the listener accepted all three.
    for (QDeadlineTimer settle(150ms); !settle.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto extra = std::async(std::launch::async, visit, port(),
                            std::string("GET /oauth2/callback?state=late HTTP/1.1\r\n\r\n"), 2s);
    waitUntil([&] { return extra.wait_for(0ms) == std::future_status::ready; }, 1s);
    const PeerView refused = extra.get();
    // Closed without any status line: the surplus connection is dropped, not answered with an
    // error.
    EXPECT_TRUE(refused.closed);
    EXPECT_EQ(refused.statusLine, "") << "a fourth connection was served";
    for (auto& view : silent) {
        waitUntil([&] { return view.wait_for(0ms) == std::future_status::ready; }, 3s);
        // The three were not pushed out by the fourth; each runs into its own request time.
        EXPECT_EQ(view.get().statusLine, "HTTP/1.1 408 Request Timeout");
    }
    // Once they went, the callback is served again.
    EXPECT_EQ(visitAndWait("GET /oauth2/callback?state=s5 HTTP/1.1\r\n\r\n").statusLine,
              "HTTP/1.1 200 OK");
    // Only s5 is counted, so the request with state "late" was not reported either.
    EXPECT_EQ(received.size(), 1);
}
