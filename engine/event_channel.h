#pragma once

#include "engine/binary_messenger.h"
#include "engine/method_result.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace tarvelo::engine {

// The host's way to push events to a listener. Copies share one state; events sent after
// the listener cancelled (or after endOfStream) are dropped. Main thread only.
class EventSink {
public:
    // Throws CodecError when `event` holds a kind no channel carries.
    void success(const QVariant& event) const;
    void error(const PlatformError& error) const;
    void endOfStream() const;
    bool isActive() const { return _state && _state->active; }

private:
    friend class EventChannel;
    struct State {
        BinaryMessenger* messenger = nullptr;
        QString channel;
        bool active = true;
    };
    explicit EventSink(std::shared_ptr<State> state)
        : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

// The host's side of an event channel: told when the UI module starts and stops listening.
class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    // An error answer makes the listen fail on the UI side.
    virtual std::optional<PlatformError> onListen(const QVariant& arguments, EventSink sink) = 0;
    virtual std::optional<PlatformError> onCancel(const QVariant& arguments) = 0;
};

// The UI module's live subscription. Signals come on the main thread, in the order the
// host sent the events; after cancel() or done() nothing more is emitted.
class EventSubscription : public QObject {
    Q_OBJECT
public:
    ~EventSubscription() override;
    // Stops listening; the host's onCancel runs on a later turn.
    void cancel();
    bool isListening() const { return _listening; }

Q_SIGNALS:
    void event(const QVariant& event);
    void error(const tarvelo::engine::PlatformError& error);
    void done();

private:
    friend class EventChannel;
    EventSubscription(BinaryMessenger& messenger, QString channel);
    void receive(const QByteArray& message);

    BinaryMessenger& _messenger;
    QString _channel;
    bool _listening = true;
};

// A named event channel on one side's messenger: the host end sets a StreamHandler, the
// UI end listens. One listener at a time; a new listen replaces the old one.
class EventChannel {
public:
    EventChannel(QString name, BinaryMessenger& messenger);

    // Host end. The channel keeps the handler; an empty one removes it.
    void setStreamHandler(std::shared_ptr<StreamHandler> handler);

    // UI end. Events start arriving once the host accepted the listen; a refused listen
    // emits error() and then done().
    std::unique_ptr<EventSubscription> listen(const QVariant& arguments = {});

private:
    QString _name;
    BinaryMessenger& _messenger;
};

} // namespace tarvelo::engine

Q_DECLARE_METATYPE(tarvelo::engine::PlatformError)
