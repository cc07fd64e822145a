/*
 * Runs method calls over a messenger in both directions. Outgoing, invokeMethod() encodes the
 * call, and a coroutine sends it, sleeps until the reply bytes arrive and decodes them into a
 * MethodResult. Incoming, setMethodCallHandler() decodes each message and passes it on with a
 * MethodReply, which encodes the answer for the messenger's reply function.
 */
#include "engine/method_channel.h"

#include "engine/message_codec.h"

#include <QDebug>
#include <coroutine>

namespace tarvelo::engine {
namespace {

// Suspends the calling coroutine until the messenger delivers the reply bytes.
class ReplyAwaiter {
public:
    ReplyAwaiter(BinaryMessenger& messenger, QString channel, QByteArray message)
        : _messenger(messenger)
        , _channel(std::move(channel))
        , _message(std::move(message)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The lambda may hold this because the awaiter lives in the suspended coroutine's frame
        // until it resumes.
        _messenger.send(_channel, _message, [this, waiting](std::optional<QByteArray> bytes) {
            // Stored before resuming, since resume() runs await_resume() straight away and may end
            // the awaiter's life.
            _reply = std::move(bytes);
            waiting.resume();
        });
    }
    std::optional<QByteArray> await_resume() { return std::move(_reply); }

private:
    BinaryMessenger& _messenger;
    QString _channel;
    QByteArray _message;
    std::optional<QByteArray> _reply;
};

// Channel and message are taken by value so that they live in the coroutine frame; references to
// the caller's strings could dangle after the first suspension. The messenger stays a reference
// and must outlive the call.
QCoro::Task<MethodResult> awaitReply(BinaryMessenger& messenger, QString channel,
                                     QByteArray message) {
    const std::optional<QByteArray> reply =
        co_await ReplyAwaiter(messenger, std::move(channel), std::move(message));
    try {
        co_return method_codec::decodeEnvelope(reply);
    } catch (const CodecError& e) {
        co_return MethodResult::failure(
            {QStringLiteral("bad_reply"), QString::fromStdString(e.what()), {}});
    }
}

} // namespace

MethodReply::MethodReply(BinaryReply reply)
    : _reply(std::move(reply)) {}

// If encoding throws, the reply function has not been used, so the caller can still answer with
// error().
void MethodReply::success(const QVariant& value) const {
    _reply(method_codec::encodeSuccessEnvelope(value));
}

void MethodReply::error(const QString& code, const QString& message,
                        const QVariant& details) const {
    _reply(method_codec::encodeErrorEnvelope({code, message, details}));
}

void MethodReply::notImplemented() const {
    // The other side's decodeEnvelope() reads the missing bytes as "not implemented".
    _reply(std::nullopt);
}

void MethodReply::send(const MethodResult& result) const {
    if (result.isSuccess())
        success(result.value());
    else if (result.isError())
        error(result.error().code, result.error().message, result.error().details);
    else
        notImplemented();
}

MethodChannel::MethodChannel(QString name, BinaryMessenger& messenger)
    : _name(std::move(name))
    , _messenger(messenger) {}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(const QString& method,
                                                      const QVariant& arguments) {
    // Encoded here, outside the coroutine, so that a CodecError reaches the caller directly
    // instead of being stored in the returned task.
    QByteArray message = method_codec::encodeMethodCall({method, arguments});
    return awaitReply(_messenger, _name, std::move(message));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (!handler) {
        _messenger.setMessageHandler(_name, {});
        return;
    }
    // The lambda owns copies of the name and handler, so this MethodChannel may be a temporary, as
    // in EventChannel::setStreamHandler().
    _messenger.setMessageHandler(_name, [name = _name, handler = std::move(handler)](
                                            const QByteArray& message, BinaryReply reply) {
        MethodCall call;
        try {
            call = method_codec::decodeMethodCall(message);
        } catch (const CodecError& e) {
            qWarning().noquote() << "Tarvelo: unreadable call on" << name << ":" << e.what();
            // The caller gets an error answer instead of waiting, and the handler is not called
            // for a message it could not read.
            MethodReply(std::move(reply))
                .error(QStringLiteral("bad_call"), QString::fromStdString(e.what()));
            return;
        }
        handler(call, MethodReply(std::move(reply)));
    });
}

} // namespace tarvelo::engine
