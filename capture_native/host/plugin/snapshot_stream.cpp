/*
 * Holds the UI's sink between listen and cancel; a second listen replaces the sink, and send
 * checks hasListener first because the sink may be absent or no longer active.
 */
#include "capture_native/host/plugin/snapshot_stream.h"

namespace tarvelo::host {

std::optional<engine::PlatformError> SnapshotStream::onListen(const QVariant&,
                                                              engine::EventSink sink) {
    _sink = std::move(sink);
    return std::nullopt;
}

std::optional<engine::PlatformError> SnapshotStream::onCancel(const QVariant&) {
    _sink.reset();
    return std::nullopt;
}

bool SnapshotStream::send(const QVariantMap& snapshot) const {
    if (!hasListener())
        return false;
    _sink->success(snapshot);
    return true;
}

} // namespace tarvelo::host
