#pragma once

#include "platform/network_reachability/network_reachability.h"

namespace tarvelo::platform {

// The system's reachability through Qt's network-information plug-in. Where no plug-in
// loads (no NetworkManager, no GLib monitor), it says so in one log line and never
// signals.
class SystemNetworkReachability : public NetworkReachability {
    Q_OBJECT
public:
    explicit SystemNetworkReachability(QObject* parent = nullptr);

    // Whether the system reports reachability at all.
    bool isAvailable() const { return _available; }

private:
    bool _available = false;
    bool _online = false;
};

} // namespace tarvelo::platform
