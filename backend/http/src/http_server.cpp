/*
 * Connects cpp-httplib to the Router: each incoming request is turned into an HttpRequest,
 * dispatched, and the HttpReply copied into the library's response. The constructor registers one
 * catch-all handler per method and applies the limits, listen() binds the socket, and run() then
 * blocks until stop(). The router is held by reference, so it must outlive the server.
 */
#include "backend/http/src/http_server.h"

#include <httplib.h>
#include <stdexcept>
#include <sys/socket.h>

namespace tarvelo::backend::http {
namespace {

// The prefix is matched with its exact case, and a header of just "Bearer " gives no token, so a
// token that is present is never empty.
std::optional<std::string> bearerOf(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || !header.starts_with(prefix))
        return std::nullopt;
    return header.substr(prefix.size());
}

HttpRequest requestFrom(const httplib::Request& raw) {
    HttpRequest request;
    request.method = raw.method;
    // Cut from the raw target because the library's own path is already decoded. An encoded slash
    // such as "a%2Fb" would otherwise split into two segments.
    request.path = raw.target.substr(0, raw.target.find('?'));
    request.segments = pathSegments(request.path);
    for (const auto& [name, value] : raw.params)
        request.query[name] = value;
    request.body = raw.body;
    request.bearer = bearerOf(raw);
    return request;
}

} // namespace

HttpServer::HttpServer(const Router& router, ServerLimits limits)
    : _router(router)
    , _listenBacklog(limits.listenBacklog)
    , _server(std::make_unique<httplib::Server>()) {
    const auto serve = [this](const httplib::Request& raw, httplib::Response& response) {
        const HttpReply reply = _router.dispatch(requestFrom(raw));
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
    };
    _server->Get(".*", serve);
    _server->Post(".*", serve);
    _server->Patch(".*", serve);
    _server->Delete(".*", serve);
    _server->Put(".*", serve);
    _server->set_payload_max_length(limits.maxBodyBytes);
    _server->set_read_timeout(limits.readTimeout);
    _server->set_write_timeout(limits.writeTimeout);
    _server->set_keep_alive_timeout(limits.keepAliveTimeout.count());
    _server->set_keep_alive_max_count(limits.maxRequestsPerConnection);
    // Copied out because the library calls the factory once serving starts, when `limits` no
    // longer exists.
    const std::size_t threads = limits.workerThreads;
    _server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // The library calls this before it binds, so the socket is known by the time listen() needs
    // it. It also replaces the library's default options, which is why SO_REUSEADDR is set here.
    _server->set_socket_options([this](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        _listeningSocket = socket;
    });
    // Answers the server makes itself (a body too large, a bad request line) carry our shape.
    _server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty())
            return;
        const std::string code = response.status == 413 ? "request_too_large" : "bad_request";
        response.set_content(errorReply(response.status, code).body, "application/json");
    });
}

HttpServer::~HttpServer() = default;

int HttpServer::listen(const std::string& host, int port) {
    int bound = -1;
    if (port == 0)
        bound = _server->bind_to_any_port(host);
    else if (_server->bind_to_port(host, port))
        bound = port;
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    // Listening again on a listening socket only changes its backlog.
    if (::listen(_listeningSocket, _listenBacklog) != 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    return bound;
}

void HttpServer::run() {
    _server->listen_after_bind();
}

void HttpServer::stop() {
    _server->stop();
}

bool HttpServer::isRunning() const {
    return _server->is_running();
}

} // namespace tarvelo::backend::http
