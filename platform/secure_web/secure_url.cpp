/*
 * Judges a URL by its scheme and host text alone, without a name lookup: https passes with any
 * host, http only with a loopback one.
 */
#include "platform/secure_web/secure_url.h"

#include <QRegularExpression>

namespace tarvelo::platform {

bool isHttpsUrl(const QUrl& url) {
    return url.isValid() && url.scheme().toLower() == QLatin1String("https") &&
           !url.host().isEmpty();
}

bool isSecureOrLoopbackUrl(const QUrl& url) {
    if (isHttpsUrl(url))
        return true;
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("http"))
        return false;
    // Anchored at both ends, so a name that merely starts like the address, such as
    // 127.0.0.1.example.test, does not match.
    static const QRegularExpression loopbackV4(
        QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("::1") ||
           loopbackV4.match(host).hasMatch();
}

} // namespace tarvelo::platform
