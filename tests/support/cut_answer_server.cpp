#include "tests/support/cut_answer_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvelo::testing {

CutAnswerServer::CutAnswerServer(std::string answer, bool endless)
    : _answer(std::move(answer))
    , _endless(endless) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(_listener, 8) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] {
        while (!_stopping) {
            pollfd waiting{_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                serve(client);
        }
    });
}

CutAnswerServer::~CutAnswerServer() {
    _stopping = true;
    _thread.join();
    ::close(_listener);
}

std::string CutAnswerServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void CutAnswerServer::serve(int client) {
    // The request head, read to its blank line so the client does not see a reset instead
    // of the answer.
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, size_t(got));
    }
    ::send(client, _answer.data(), _answer.size(), MSG_NOSIGNAL);
    if (_endless)
        sendEndlessly(client);
    // The client reads what came before it sees the end, as with a peer that goes away.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

void CutAnswerServer::sendEndlessly(int client) {
    // The kernel may still hold its send buffer and the client's receive buffer; a small
    // send buffer keeps the first of them out of the count.
    const int sendBuffer = 16 * 1024;
    ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    const std::string piece(16 * 1024, ' ');
    // A client that stopped reading without closing is given up after a quiet second.
    while (!_stopping) {
        pollfd writable{client, POLLOUT, 0};
        if (::poll(&writable, 1, 1000) <= 0 || !(writable.revents & POLLOUT))
            return;
        const ssize_t sent = ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        _endlessSent += sent;
    }
}

} // namespace tarvelo::testing
