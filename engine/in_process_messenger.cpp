/*
 * Links two messenger ends in one process by posting each message to the peer's event queue and
 * each reply back to the sender's. send() wraps the caller's reply in a shared ReplyState, and
 * receive() on the other end either calls the channel's handler or parks the message in _waiting.
 * Setting a handler later schedules deliverWaiting(), which empties that queue in order.
 */
#include "engine/in_process_messenger.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>

namespace tarvelo::engine {
namespace {

// Shared by every copy of one reply function: answers once, and answers "nothing" when
// the last copy goes away unanswered, so the caller is never left waiting forever.
struct ReplyState {
    QPointer<QObject> senderEnd;
    QString channel;
    BinaryReply reply;
    bool answered = false;

    void post(std::optional<QByteArray> bytes) {
        if (!reply || !senderEnd)
            return;
        // The lambda takes its own copies of the reply and bytes, because the destructor also
        // calls post() and this object is gone when the queued call runs.
        QMetaObject::invokeMethod(
            senderEnd, [reply = reply, bytes = std::move(bytes)] { reply(bytes); },
            Qt::QueuedConnection);
    }

    // Only the answered flag is checked here, so the warning also appears for a message sent
    // without a reply function; post() then does nothing.
    ~ReplyState() {
        if (answered)
            return;
        qWarning().noquote() << "Tarvelo: a message on" << channel << "was dropped without a reply";
        post(std::nullopt);
    }
};

} // namespace

std::pair<std::unique_ptr<InProcessMessenger>, std::unique_ptr<InProcessMessenger>>
InProcessMessenger::createPair() {
    std::unique_ptr<InProcessMessenger> host(new InProcessMessenger);
    std::unique_ptr<InProcessMessenger> module(new InProcessMessenger);
    host->_peer = module.get();
    module->_peer = host.get();
    return {std::move(host), std::move(module)};
}

void InProcessMessenger::send(const QString& channel, const QByteArray& message,
                              BinaryReply reply) {
    QPointer<InProcessMessenger> peer = _peer;
    // Wrapped even when the caller gave no reply, so the receiving handler gets a function it can
    // call without checking.
    BinaryReply queuedReply = replyThroughQueue(channel, std::move(reply));
    QMetaObject::invokeMethod(
        _peer,
        [peer, channel, message, queuedReply = std::move(queuedReply)]() mutable {
            if (peer)
                peer->receive(channel, message, std::move(queuedReply));
        },
        Qt::QueuedConnection);
}

BinaryReply InProcessMessenger::replyThroughQueue(const QString& channel, BinaryReply reply) {
    auto state = std::make_shared<ReplyState>();
    state->senderEnd = this;
    state->channel = channel;
    state->reply = std::move(reply);
    return [state](std::optional<QByteArray> bytes) {
        if (state->answered) {
            qWarning().noquote() << "Tarvelo: a second reply on" << state->channel << "was ignored";
            return;
        }
        // Set before posting, so the destructor does not add a second, empty answer.
        state->answered = true;
        state->post(std::move(bytes));
    };
}

void InProcessMessenger::receive(const QString& channel, const QByteArray& message,
                                 BinaryReply reply) {
    const auto handler = _handlers.constFind(channel);
    // While earlier messages still wait for delivery, later ones queue up behind them.
    if (handler == _handlers.cend() || _waiting.contains(channel)) {
        _waiting[channel].append({message, std::move(reply)});
        return;
    }
    (*handler)(message, std::move(reply));
}

void InProcessMessenger::setMessageHandler(const QString& channel, BinaryMessageHandler handler) {
    if (!handler) {
        _handlers.remove(channel);
        return;
    }
    _handlers.insert(channel, std::move(handler));
    if (_waiting.contains(channel)) {
        QPointer<InProcessMessenger> self = this;
        // Delivery is queued so that no handler runs inside setMessageHandler(). Setting two
        // handlers in one turn queues two deliveries, and the later one finds whatever the first
        // left, often nothing.
        QMetaObject::invokeMethod(
            this,
            [self, channel] {
                if (self)
                    self->deliverWaiting(channel);
            },
            Qt::QueuedConnection);
    }
}

void InProcessMessenger::deliverWaiting(const QString& channel) {
    // The handler is looked up again for each message, since the last one may have changed it.
    // With A and B waiting, a handler that removes itself on A leaves B queued for its successor.
    while (_waiting.contains(channel)) {
        const auto handler = _handlers.constFind(channel);
        if (handler == _handlers.cend())
            return;
        QList<Pending>& queue = _waiting[channel];
        Pending next = queue.takeFirst();
        // An empty list must not stay behind: receive() takes the mere presence of the key as a
        // sign that messages wait, and takeFirst() needs an element.
        if (queue.isEmpty())
            _waiting.remove(channel);
        // Called through a copy, because the handler may replace or remove its own entry in
        // _handlers while it runs.
        BinaryMessageHandler current = *handler;
        current(next.message, std::move(next.reply));
    }
}

} // namespace tarvelo::engine
