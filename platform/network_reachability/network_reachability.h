#pragma once

#include <QObject>

namespace tarvelo::platform {

// Tells when the system's network comes back after it was down. Main thread only.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The network became reachable again; emitted from the event loop, never at
    // construction.
    void becameReachable();
};

} // namespace tarvelo::platform
