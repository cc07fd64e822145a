#pragma once

#include "platform/network_reachability/network_reachability.h"

namespace tarvelo::platform {

// A network that comes back when the test says so.
class FakeNetworkReachability : public NetworkReachability {
    Q_OBJECT
public:
    using NetworkReachability::NetworkReachability;

    void comeBack() { Q_EMIT becameReachable(); }
};

} // namespace tarvelo::platform
