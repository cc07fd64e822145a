/*
 * Turns Qt's reachability states into a single "came back" signal. The constructor loads a backend
 * and records the starting state; each later change is compared with the recorded one.
 */
#include "platform/network_reachability/system_network_reachability.h"

#include <QNetworkInformation>

namespace tarvelo::platform {

SystemNetworkReachability::SystemNetworkReachability(QObject* parent)
    : NetworkReachability(parent) {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qInfo("Tarvelo: the system reports no network status; what waits for the network "
              "is tried again after a pause");
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    _available = true;
    // Recorded without a signal: starting online is not a return.
    _online = information->reachability() == QNetworkInformation::Reachability::Online;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                const bool online = reachability == QNetworkInformation::Reachability::Online;
                // Anything but Online counts as down: Online, Site, Online emits once, at the last
                // step, while a repeated Online emits nothing.
                const bool cameBack = online && !_online;
                _online = online;
                if (cameBack)
                    Q_EMIT becameReachable();
            });
}

} // namespace tarvelo::platform
