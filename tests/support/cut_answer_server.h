#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tarvelo::testing {

// An HTTP peer on 127.0.0.1 that misbehaves at the byte level, as no well-made server
// library lets a test do: to every connection it sends `answer` as it stands (status line,
// headers and whatever part of a body) and cuts the connection. With `endless`, it goes on
// sending a body of spaces until the client stops reading or goes away, through a small
// send buffer, so that what it sent is what the client took. Serves on a thread of its own
// from construction to destruction.
class CutAnswerServer {
public:
    explicit CutAnswerServer(std::string answer, bool endless = false);
    ~CutAnswerServer();

    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    // The bytes of body sent after `answer`, over every connection so far.
    long long endlessBytesSent() const { return _endlessSent; }

private:
    void serve(int client);
    void sendEndlessly(int client);

    std::string _answer;
    bool _endless = false;
    std::atomic<long long> _endlessSent{0};
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

} // namespace tarvelo::testing
