#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QNetworkReply;

namespace tarvelo::platform {

// Holds one network reply to a time limit and an answer size limit: past either, the reply
// is aborted (it then finishes with an error) and overrun() says which limit it passed.
// The body is read as it comes, through a small read buffer, so Qt takes no more from the
// peer than the limit and that buffer; read it from body(), not from the reply. Attach it
// right after the request is sent; copies share the verdict and the body. Main thread.
class ReplyLimits {
public:
    ReplyLimits(QNetworkReply* reply, std::chrono::milliseconds time, qint64 bytes);

    // Nothing while the reply kept to both limits; else "took longer than 30 s" or
    // "answered more than 8388608 bytes".
    std::optional<std::string> overrun() const { return _state->overrun; }
    // What the reply's body brought so far; all of it once the reply finished within both
    // limits.
    const QByteArray& body() const { return _state->body; }

private:
    struct State {
        std::optional<std::string> overrun;
        QByteArray body;
    };
    std::shared_ptr<State> _state;
};

} // namespace tarvelo::platform
