/*
 * Sets the manager's default redirect policy, which a request's own RedirectPolicyAttribute would
 * override.
 */
#include "platform/secure_web/secure_network.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace tarvelo::platform {

void restrictRedirectsToSameOrigin(QNetworkAccessManager& manager) {
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

} // namespace tarvelo::platform
