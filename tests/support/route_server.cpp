/*
 * Answers GET requests from a table that tests fill while the server is running. The handler runs
 * on the server's side, counts the request under its path and then looks up the answer, while set,
 * setTrickle and requestCount reach the same two maps from the test, so one mutex guards both. The
 * constructor returns only when the server is running, and the destructor stops it before joining
 * its thread.
 */
#include "tests/support/route_server.h"

#include <httplib.h>
#include <stdexcept>

namespace tarvelo::testing {

RouteServer::RouteServer()
    : _server(std::make_unique<httplib::Server>()) {
    _server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(_mutex);
        // Counted before the lookup, so a path that ends in 404 is counted too.
        ++_counts[request.path];
        const auto found = _answers.find(request.path);
        if (found == _answers.end()) {
            response.status = 404;
            return;
        }
        const Answer& answer = found->second;
        response.status = answer.status;
        if (!answer.location.empty())
            response.set_header("Location", answer.location);
        if (answer.byteInterval.count() == 0) {
            response.set_content(answer.body, "application/json");
            return;
        }
        // The provider runs after this handler has returned and released the lock, so it keeps its
        // own copy of the body; set may have replaced the entry by then.
        response.set_chunked_content_provider("application/json",
                                              [body = answer.body, interval = answer.byteInterval](
                                                  size_t offset, httplib::DataSink& sink) {
                                                  std::this_thread::sleep_for(interval);
                                                  // For a body of 3 bytes, offsets 0, 1 and 2 each
                                                  // send one byte and the call at 3 ends the response,
                                                  // after one more pause.
                                                  if (offset >= body.size()) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return sink.write(body.data() + offset, 1);
                                              });
    });
    _server->set_keep_alive_timeout(1);
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0)
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Lets the destructor's stop meet a server that is already running.
    while (!_server->is_running())
        std::this_thread::yield();
}

RouteServer::~RouteServer() {
    _server->stop();
    _thread.join();
}

void RouteServer::set(const std::string& path, int status, std::string body, std::string location) {
    std::lock_guard lock(_mutex);
    _answers[path] = {status, std::move(body), std::move(location)};
}

void RouteServer::setTrickle(const std::string& path, std::string body,
                             std::chrono::milliseconds interval) {
    std::lock_guard lock(_mutex);
    _answers[path] = {200, std::move(body), {}, interval};
}

std::string RouteServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

int RouteServer::requestCount(const std::string& path) const {
    std::lock_guard lock(_mutex);
    const auto found = _counts.find(path);
    return found == _counts.end() ? 0 : found->second;
}

} // namespace tarvelo::testing
