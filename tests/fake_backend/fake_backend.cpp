#include "tests/fake_backend/fake_backend.h"

#include "tests/fake_backend/ascii_case.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvelo::fake_backend {
namespace {

// Splitting comes before decoding, so an encoded slash stays inside its segment. "/words/claim"
// gives {"words", "claim"}; "/" gives no segments, and one trailing slash makes no difference.
std::vector<std::string> splitPath(const std::string& rawPath) {
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= rawPath.size()) {
        const std::size_t end = std::min(rawPath.find('/', start), rawPath.size());
        segments.push_back(httplib::detail::decode_url(rawPath.substr(start, end - start), false));
        start = end + 1;
    }
    if (!segments.empty() && segments.back().empty())
        segments.pop_back();
    return segments;
}

// Closes the server's end of the connection the request came on, so the client gets no
// answer at all. The request carries no socket, so find it by its two ports.
void closeConnection(int serverPort, int clientPort) {
    // Descriptors that are not IPv4 sockets fail the first check, and a listening socket has no
    // peer. A client in the same process has the two ports the other way round, so its own end
    // does not match.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            local.sin_family != AF_INET)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // Shut down rather than closed: the descriptor still belongs to the HTTP library, and
        // closing it here could let its number be reused before the library closes it too.
        if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == clientPort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace

RouteFailure RouteFailure::answer(int status, std::string body, std::string contentType) {
    RouteFailure failure;
    failure.status = status;
    failure.body = std::move(body);
    failure.contentType = std::move(contentType);
    return failure;
}

// Leaves status unset; serve() tests drop before status.
RouteFailure RouteFailure::dropConnection() {
    RouteFailure failure;
    failure.drop = true;
    return failure;
}

// With neither status nor drop set, serve() sleeps and then goes on to the state as usual.
RouteFailure RouteFailure::slow(std::chrono::milliseconds delay) {
    RouteFailure failure;
    failure.delay = delay;
    return failure;
}

RouteFailure& RouteFailure::withHeader(std::string name, std::string value) {
    headers[std::move(name)] = std::move(value);
    return *this;
}

// Combines with answer() and dropConnection() too, since serve() waits before it looks at either.
RouteFailure& RouteFailure::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

RouteFailure& RouteFailure::skipping(int count) {
    skipCount = count;
    return *this;
}

RouteFailure& RouteFailure::times(int count) {
    failCount = count;
    return *this;
}

std::optional<std::string> RecordedRequest::header(const std::string& lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

Json RecordedRequest::json() const {
    return Json::parse(body, nullptr, false);
}

std::optional<std::string> RecordedRequest::param(const std::string& name) const {
    std::size_t start = 0;
    // For "a=1&b", "b" gives an empty string and "c" gives nullopt. The first of several equal
    // names wins. The emptiness test keeps an empty query from counting as one nameless parameter.
    while (start <= query.size() && !query.empty()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (httplib::detail::decode_url(pair.substr(0, equals), true) == name)
            return equals == std::string::npos
                       ? std::string()
                       : httplib::detail::decode_url(pair.substr(equals + 1), true);
        start = end + 1;
    }
    return std::nullopt;
}

FakeBackend::FakeBackend(int port)
    : _server(std::make_unique<httplib::Server>()) {
    // The same handler takes every path of the five methods, so routing is left to the state. It
    // captures this, which stays valid because the class cannot be copied.
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    };
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    _server->Patch(".*", handler);
    _server->Delete(".*", handler);
    _server->Put(".*", handler);
    // stop() waits for open keep-alive connections; keep that wait short.
    _server->set_keep_alive_timeout(1);
    // Binding happens on the caller's thread, so the port is known, and a failure can be thrown,
    // before the server thread exists.
    if (port == 0)
        _port = _server->bind_to_any_port("127.0.0.1");
    else if (_server->bind_to_port("127.0.0.1", port))
        _port = port;
    else
        _port = -1;
    if (_port <= 0)
        throw std::runtime_error("the fake backend cannot listen on 127.0.0.1:" +
                                 std::to_string(port));
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Waits until the server runs, so that callers can connect at once and a destructor that
    // follows immediately has a running server to stop.
    while (!_server->is_running())
        std::this_thread::yield();
}

FakeBackend::~FakeBackend() {
    // stop() makes listen_after_bind() return, which lets join() finish. Destroying a thread that
    // is still joinable would end the process.
    _server->stop();
    _thread.join();
}

std::string FakeBackend::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void FakeBackend::seed(const Json& seed) {
    std::lock_guard lock(_mutex);
    _state.seed(seed);
}

std::vector<RecordedRequest> FakeBackend::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::vector<RecordedRequest> FakeBackend::requestsTo(const std::string& method,
                                                     const std::string& path) const {
    std::vector<RecordedRequest> matching;
    // requests() takes the lock itself and returns a copy. Locking here as well would deadlock, as
    // the mutex is not recursive.
    for (const RecordedRequest& request : requests()) {
        if (request.method == method && request.path == path)
            matching.push_back(request);
    }
    return matching;
}

void FakeBackend::clearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

void FakeBackend::failRoute(const std::string& method, const std::string& path,
                            RouteFailure failure) {
    std::lock_guard lock(_mutex);
    _failures.push_back({method, path, std::move(failure), 0});
}

void FakeBackend::clearFailures() {
    std::lock_guard lock(_mutex);
    _failures.clear();
}

// The caller must hold _mutex. Returns a copy, so the result stays usable after the lock is
// released, even if the failures are cleared meanwhile.
std::optional<RouteFailure> FakeBackend::failureFor(const std::string& method,
                                                    const std::string& path) {
    for (ScriptedFailure& scripted : _failures) {
        const bool prefix = !scripted.path.empty() && scripted.path.back() == '*';
        const bool pathMatches =
            prefix ? path.rfind(scripted.path.substr(0, scripted.path.size() - 1), 0) == 0
                   : path == scripted.path;
        if (scripted.method != method || !pathMatches)
            continue;
        // Counts every match, whether or not it fails. With skipCount 1 and failCount 2, index 0
        // is served, 1 and 2 fail, and 3 onwards are served. A script that lets the request pass
        // leaves it to the next one, but once one fires, later scripts do not count the request.
        const int index = scripted.seen++;
        const RouteFailure& f = scripted.failure;
        if (index >= f.skipCount && (f.failCount < 0 || index < f.skipCount + f.failCount))
            return f;
    }
    return std::nullopt;
}

void FakeBackend::setRequestObserver(std::function<void(const RecordedRequest&)> observer) {
    std::lock_guard lock(_mutex);
    _requestObserver = std::move(observer);
}

void FakeBackend::serve(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    const std::size_t mark = request.target.find('?');
    recorded.path = request.target.substr(0, mark);
    recorded.query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    // Names are lowered because header() looks them up exactly. Of a repeated header, the last
    // value is kept.
    for (const auto& [name, value] : request.headers)
        recorded.headers[asciiLower(name)] = value;
    recorded.body = request.body;

    Call call;
    call.method = request.method;
    call.segments = splitPath(recorded.path);
    for (const auto& [name, value] : request.params)
        call.params[name] = value;
    call.body = request.body;
    const auto authorization = recorded.header("authorization");
    // "Bearer " is seven characters long; any other scheme leaves bearer unset.
    if (authorization && authorization->rfind("Bearer ", 0) == 0)
        call.bearer = authorization->substr(7);

    // Recording, counting and observing share one lock, so the observer sees requests in the order
    // requests() lists them. The observer must not call a method that locks, or it deadlocks.
    std::optional<RouteFailure> failure;
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(recorded);
        failure = failureFor(recorded.method, recorded.path);
        if (_requestObserver)
            _requestObserver(recorded);
    }
    // Sleeps without the lock, so a slow route does not hold up other requests.
    if (failure && failure->delay.count() > 0)
        std::this_thread::sleep_for(failure->delay);
    if (failure && failure->drop) {
        closeConnection(_port, request.remote_port);
        response.set_header("Connection", "close");
        return;
    }
    // A scripted answer never reaches the state, so the request changes no data.
    if (failure && failure->status) {
        response.status = *failure->status;
        for (const auto& [name, value] : failure->headers)
            response.set_header(name, value);
        response.set_content(failure->body, failure->contentType.c_str());
        return;
    }
    Reply reply;
    {
        std::lock_guard lock(_mutex);
        reply = _state.handle(call);
    }
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
}

} // namespace tarvelo::fake_backend
