/*
 * Looks up request headers by name, ignoring case and taking the first match in the order added,
 * and describes a request for messages.
 */
#include "tarvelo_api/src/transport.h"

namespace tarvelo::api {

std::optional<QString> TransportRequest::header(const QString& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QString TransportRequest::toString() const {
    return QStringLiteral("TransportRequest(") + method + QLatin1Char(' ') + url + QLatin1Char(')');
}

} // namespace tarvelo::api
