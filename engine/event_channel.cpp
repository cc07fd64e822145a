/*
 * Carries a stream of events over one messenger channel: listen and cancel go to the host as
 * method calls, events come back as envelopes, and an empty message marks the end.
 * setStreamHandler() turns the calls into StreamHandler calls and hands out an EventSink. listen()
 * installs the module's message handler, sends the listen call and returns an EventSubscription
 * that decodes what arrives into signals. The host's active flag and the module's _listening flag
 * are separate, because a cancel or an end reaches the other side on a later turn.
 */
#include "engine/event_channel.h"

#include "engine/message_codec.h"
#include "engine/method_channel.h"
#include "engine/method_codec.h"

#include <QDebug>
#include <QPointer>

namespace tarvelo::engine {
namespace {

const QString kListen = QStringLiteral("listen");
const QString kCancel = QStringLiteral("cancel");

// Events the host sent before it learnt of a cancel are still on their way; they are
// answered and dropped here instead of waiting for the next listener.
void dropLateEvents(BinaryMessenger& messenger, const QString& channel) {
    // The reply is answered although the sender expects nothing, since InProcessMessenger logs a
    // warning for a reply that goes away unanswered.
    messenger.setMessageHandler(channel,
                                [](const QByteArray&, BinaryReply reply) { reply(std::nullopt); });
}

// Turns an undecodable reply into an ordinary error, so listen() handles it like a refusal and the
// CodecError does not escape from the reply callback.
MethodResult decodeListenReply(const std::optional<QByteArray>& bytes) {
    try {
        return method_codec::decodeEnvelope(bytes);
    } catch (const CodecError& e) {
        return MethodResult::failure(
            {QStringLiteral("bad_reply"), QString::fromStdString(e.what()), {}});
    }
}

} // namespace

void EventSink::success(const QVariant& event) const {
    if (!isActive())
        return;
    // Encoding happens before send(), so an event that cannot be encoded throws with nothing sent
    // and the stream still active.
    _state->messenger->send(_state->channel, method_codec::encodeSuccessEnvelope(event));
}

void EventSink::error(const PlatformError& error) const {
    if (!isActive())
        return;
    _state->messenger->send(_state->channel, method_codec::encodeErrorEnvelope(error));
}

void EventSink::endOfStream() const {
    if (!isActive())
        return;
    // The flag sits in the state that copies of the sink share, so after this a second
    // endOfStream() from another copy sends nothing.
    _state->active = false;
    // An encoded envelope has at least one byte, so receive() can tell this empty message from an
    // event.
    _state->messenger->send(_state->channel, QByteArray());
}

EventSubscription::EventSubscription(BinaryMessenger& messenger, QString channel)
    : _messenger(messenger)
    , _channel(std::move(channel)) {}

EventSubscription::~EventSubscription() {
    cancel();
}

void EventSubscription::cancel() {
    if (!_listening)
        return;
    // Cleared at once, so a listen reply still on its way is ignored and a second cancel(), such
    // as the destructor's, sends nothing.
    _listening = false;
    dropLateEvents(_messenger, _channel);
    _messenger.send(_channel, method_codec::encodeMethodCall({kCancel, {}}));
}

void EventSubscription::receive(const QByteArray& message) {
    if (!_listening)
        return;
    if (message.isEmpty()) {
        // The host ended the stream itself, so no cancel call goes back; with the flag cleared
        // first, a cancel() from a slot on done() returns at once.
        _listening = false;
        dropLateEvents(_messenger, _channel);
        Q_EMIT done();
        return;
    }
    try {
        const MethodResult result = method_codec::decodeEnvelope(message);
        if (result.isError())
            Q_EMIT error(result.error());
        else
            Q_EMIT event(result.value());
    } catch (const CodecError& e) {
        // One unreadable event is logged and skipped; the subscription keeps listening for the
        // next.
        qWarning().noquote() << "Tarvelo: unreadable event on" << _channel << ":" << e.what();
    }
}

EventChannel::EventChannel(QString name, BinaryMessenger& messenger)
    : _name(std::move(name))
    , _messenger(messenger) {}

void EventChannel::setStreamHandler(std::shared_ptr<StreamHandler> handler) {
    if (!handler) {
        _messenger.setMessageHandler(_name, {});
        return;
    }
    // The outer pointer is shared by copies of the handler below, which std::function may make;
    // the inner one is the current listen's state, or null when there is none.
    auto activeSink = std::make_shared<std::shared_ptr<EventSink::State>>();
    MethodChannel(_name, _messenger)
        .setMethodCallHandler([name = _name, messenger = &_messenger, handler,
                               activeSink](const MethodCall& call, MethodReply reply) {
            if (call.method == kListen) {
                // Besides a listen that replaces a running one, this catches a listen after
                // endOfStream(), which clears the active flag but leaves *activeSink set. In both
                // cases the handler sees onCancel before the next onListen.
                if (*activeSink) {
                    (*activeSink)->active = false;
                    handler->onCancel({});
                }
                auto state = std::make_shared<EventSink::State>();
                state->messenger = messenger;
                state->channel = name;
                *activeSink = state;
                // The state is already active and stored here, so the handler may send events from
                // inside onListen.
                if (auto failure = handler->onListen(call.arguments, EventSink(state))) {
                    // The handler may have kept a copy of the sink; clearing the flag silences it
                    // after the refusal.
                    state->active = false;
                    activeSink->reset();
                    reply.error(failure->code, failure->message, failure->details);
                    return;
                }
                reply.success();
            } else if (call.method == kCancel) {
                // Happens when the module cancels while a refusal is still on its way to it.
                // EventSubscription::cancel() passes no reply function, so this error is not seen
                // there.
                if (!*activeSink) {
                    reply.error(QStringLiteral("error"),
                                QStringLiteral("No active stream to cancel"));
                    return;
                }
                (*activeSink)->active = false;
                activeSink->reset();
                if (auto failure = handler->onCancel(call.arguments))
                    reply.error(failure->code, failure->message, failure->details);
                else
                    reply.success();
            } else {
                reply.notImplemented();
            }
        });
}

std::unique_ptr<EventSubscription> EventChannel::listen(const QVariant& arguments) {
    std::unique_ptr<EventSubscription> subscription(new EventSubscription(_messenger, _name));
    // The message handler and the listen reply can run after the caller has deleted the
    // subscription; the QPointer is null by then.
    QPointer<EventSubscription> target = subscription.get();
    _messenger.setMessageHandler(_name, [target](const QByteArray& message, BinaryReply reply) {
        reply(std::nullopt);
        if (target)
            target->receive(message);
    });
    _messenger.send(_name, method_codec::encodeMethodCall({kListen, arguments}),
                    [target](std::optional<QByteArray> bytes) {
                        if (!target || !target->isListening())
                            return;
                        const MethodResult result = decodeListenReply(bytes);
                        if (result.isSuccess())
                            return;
                        // Cleared before the signals, so a slot that calls cancel() sends no
                        // cancel call for a stream that did not start.
                        target->_listening = false;
                        dropLateEvents(target->_messenger, target->_channel);
                        Q_EMIT target->error(
                            result.isError() ? result.error()
                                             : PlatformError{QStringLiteral("not_implemented"),
                                                             QStringLiteral("No stream handler"),
                                                             {}});
                        Q_EMIT target->done();
                    });
    return subscription;
}

} // namespace tarvelo::engine
