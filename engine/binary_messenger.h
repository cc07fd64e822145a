#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace tarvelo::engine {

// Answers one message; std::nullopt means the other side had nothing to say ("not
// implemented" to a method channel).
using BinaryReply = std::function<void(std::optional<QByteArray>)>;
// Receives one message and must answer it once through `reply`, now or later.
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// One side's end of the byte pipe that the channels share. Used from the main thread.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Delivers `message` to the other side's handler for `channel` on a later turn of the
    // event loop, after every message sent before it; `reply` runs on a later turn too.
    virtual void send(const QString& channel, const QByteArray& message,
                      BinaryReply reply = {}) = 0;

    // Sets (or, with an empty handler, removes) this side's handler for `channel`.
    // Messages that arrived while there was none are delivered to it in order.
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

} // namespace tarvelo::engine
