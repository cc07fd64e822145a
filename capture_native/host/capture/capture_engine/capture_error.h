#pragma once

#include <QString>
#include <QVariantMap>

namespace tarvelo::host {

// The codes a capture answers instead of a snapshot, as {"error": code}.
namespace capture_error {
inline const QString screenUnavailable = QStringLiteral("screenUnavailable");
inline const QString displayIdentifierUnavailable = QStringLiteral("displayIdentifierUnavailable");
inline const QString shareableDisplayUnavailable = QStringLiteral("shareableDisplayUnavailable");
inline const QString windowUnavailable = QStringLiteral("windowUnavailable");
inline const QString captureFailed = QStringLiteral("captureFailed");
inline const QString ocrFailed = QStringLiteral("ocrFailed");
inline const QString noTextFound = QStringLiteral("noTextFound");
} // namespace capture_error

inline QVariantMap errorMap(const QString& code) {
    return {{QStringLiteral("error"), code}};
}

} // namespace tarvelo::host
