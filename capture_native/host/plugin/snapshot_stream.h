#pragma once

#include "engine/event_channel.h"

#include <optional>

namespace tarvelo::host {

// The host end of "capture_native/snapshots": keeps the one sink of the UI module while it
// listens (the listen arguments are ignored) and forgets it on cancel. Never sends an
// error and never ends the stream. Main thread.
class SnapshotStream : public engine::StreamHandler {
public:
    std::optional<engine::PlatformError> onListen(const QVariant& arguments,
                                                  engine::EventSink sink) override;
    std::optional<engine::PlatformError> onCancel(const QVariant& arguments) override;

    bool hasListener() const { return _sink && _sink->isActive(); }
    // Sends one snapshot map to the listener; false (nothing sent) when nobody listens.
    bool send(const QVariantMap& snapshot) const;

private:
    std::optional<engine::EventSink> _sink;
};

} // namespace tarvelo::host
