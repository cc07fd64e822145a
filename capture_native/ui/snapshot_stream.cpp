/*
 * Counts subscriptions to one host stream and passes its events on as signals. A Subscription
 * calls acquire() when built and release() when destroyed; between the first and the last,
 * receive() turns each event into one snapshot() or one failed().
 */
#include "capture_native/ui/snapshot_stream.h"

#include "capture_native/protocol/channel_names.h"

namespace tarvelo::capture_native {

SnapshotStream::Subscription::Subscription(SnapshotStream& stream)
    : _stream(&stream) {
    stream.acquire();
}

SnapshotStream::Subscription::~Subscription() {
    // Null once the stream is gone, so a subscription may outlive it.
    if (_stream)
        _stream->release();
}

SnapshotStream::SnapshotStream(engine::BinaryMessenger& messenger)
    : _channel(protocol::kSnapshotChannel, messenger) {}

std::unique_ptr<SnapshotStream::Subscription> SnapshotStream::subscribe() {
    return std::make_unique<Subscription>(*this);
}

void SnapshotStream::acquire() {
    // Tests the count before adding: 0 goes on to listen, 1 or more returns.
    if (_subscribers++ > 0)
        return;
    _listening = _channel.listen();
    connect(_listening.get(), &engine::EventSubscription::event, this, &SnapshotStream::receive);
    connect(_listening.get(), &engine::EventSubscription::error, this,
            [this](const engine::PlatformError& error) {
                Q_EMIT failed(error.code + QStringLiteral(": ") + error.message);
            });
}

void SnapshotStream::release() {
    if (--_subscribers > 0)
        return;
    _listening.reset();
}

void SnapshotStream::receive(const QVariant& event) {
    // Checked first because toMap() would turn, say, a string into an empty map and hide the
    // error.
    if (event.typeId() != QMetaType::QVariantMap) {
        Q_EMIT failed(QStringLiteral("snapshot is not a map"));
        return;
    }
    try {
        const capture_core::OcrSnapshot parsed = capture_core::OcrSnapshot::fromMap(event.toMap());
        Q_EMIT snapshot(parsed);
    } catch (const capture_core::SnapshotTypeError& e) {
        Q_EMIT failed(QString::fromStdString(e.what()));
    }
}

} // namespace tarvelo::capture_native
