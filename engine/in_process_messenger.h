#pragma once

#include "engine/binary_messenger.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>
#include <utility>

namespace tarvelo::engine {

// The two linked ends (host and UI module) of the engine's messenger inside one process.
// Every message and every reply is posted to the receiving end's event queue, so nothing
// is delivered re-entrantly and messages on one channel keep their order. A message for a
// channel with no handler yet waits for one. A handler that drops its reply without
// answering makes the sender see "no answer" (std::nullopt), with a log line.
class InProcessMessenger : public QObject, public BinaryMessenger {
    Q_OBJECT
public:
    // first: the host's end, second: the UI module's end. Both live on the calling thread.
    static std::pair<std::unique_ptr<InProcessMessenger>, std::unique_ptr<InProcessMessenger>>
    createPair();

    void send(const QString& channel, const QByteArray& message, BinaryReply reply = {}) override;
    void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override;

private:
    struct Pending {
        QByteArray message;
        BinaryReply reply;
    };

    InProcessMessenger() = default;
    void receive(const QString& channel, const QByteArray& message, BinaryReply reply);
    void deliverWaiting(const QString& channel);
    BinaryReply replyThroughQueue(const QString& channel, BinaryReply reply);

    InProcessMessenger* _peer = nullptr;
    QHash<QString, BinaryMessageHandler> _handlers;
    QHash<QString, QList<Pending>> _waiting;
};

} // namespace tarvelo::engine
