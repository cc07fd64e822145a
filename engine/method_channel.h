#pragma once

#include "engine/binary_messenger.h"
#include "engine/method_codec.h"
#include "engine/method_result.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tarvelo::engine {

// The answer to one incoming call. Copies share one state: the first answer is sent, any
// later one is ignored with a log line, and dropping every copy unanswered answers "not
// implemented". May be kept and answered later (when a dialog closes), on the main thread.
class MethodReply {
public:
    explicit MethodReply(BinaryReply reply);

    // Throws CodecError when `value` holds a kind no channel carries; nothing is sent then.
    void success(const QVariant& value = {}) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void notImplemented() const;
    void send(const MethodResult& result) const;

private:
    BinaryReply _reply;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodReply reply)>;

// A named method channel on one side's messenger. Calls go both ways; the messenger
// outlives the channel. Main thread only.
class MethodChannel {
public:
    MethodChannel(QString name, BinaryMessenger& messenger);

    const QString& name() const { return _name; }

    // Sends the call on a later turn and answers what the other side replied. Throws
    // CodecError at once, before anything is sent, when `arguments` holds a kind no channel
    // carries. A reply that cannot be decoded answers the error "bad_reply".
    QCoro::Task<MethodResult> invokeMethod(const QString& method, const QVariant& arguments = {});

    // Calls the handler for each incoming call, in order; an empty handler removes it, and
    // calls then wait for the next one.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    QString _name;
    BinaryMessenger& _messenger;
};

} // namespace tarvelo::engine
