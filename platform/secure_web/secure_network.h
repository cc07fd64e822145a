#pragma once

class QNetworkAccessManager;

namespace tarvelo::platform {

// Lets `manager` follow redirects only to the same scheme, host and port, so a token or a
// trusted answer never comes from another server. Main thread (the manager's).
void restrictRedirectsToSameOrigin(QNetworkAccessManager& manager);

} // namespace tarvelo::platform
