#pragma once

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace tarvelo::capture_native {

// The snapshots the host sends on "capture_native/snapshots", parsed. The host sends only
// while someone listens: the first subscription starts its stream and dropping the last
// one stops it. A snapshot that is not a map or fails to parse is one failed() and the
// stream goes on. Main thread; outlived by the messenger.
class SnapshotStream : public QObject {
    Q_OBJECT
public:
    // Keeps the host sending while it lives.
    class Subscription {
    public:
        explicit Subscription(SnapshotStream& stream);
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        QPointer<SnapshotStream> _stream;
    };

    explicit SnapshotStream(engine::BinaryMessenger& messenger);

    std::unique_ptr<Subscription> subscribe();

Q_SIGNALS:
    void snapshot(const tarvelo::capture_core::OcrSnapshot& snapshot);
    void failed(const QString& error);

private:
    void acquire();
    void release();
    void receive(const QVariant& event);

    engine::EventChannel _channel;
    std::unique_ptr<engine::EventSubscription> _listening;
    int _subscribers = 0;
};

} // namespace tarvelo::capture_native
