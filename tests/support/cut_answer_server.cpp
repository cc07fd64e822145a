#include "tests/support/cut_answer_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvelo::testing {

CutAnswerServer::CutAnswerServer(std::string answer)
    : _answer(std::move(answer)) {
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
    // The client reads what came before it sees the end, as with a peer that goes away.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

} // namespace tarvelo::testing
