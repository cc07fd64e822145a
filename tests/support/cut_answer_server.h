#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tarvelo::testing {

// An HTTP peer on 127.0.0.1 that misbehaves at the byte level, as no well-made server
// library lets a test do: to every connection it sends `answer` as it stands (status line,
// headers and whatever part of a body) and cuts the connection. Serves on a thread of its
// own from construction to destruction.
class CutAnswerServer {
public:
    explicit CutAnswerServer(std::string answer);
    ~CutAnswerServer();

    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

private:
    void serve(int client);

    std::string _answer;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

} // namespace tarvelo::testing
