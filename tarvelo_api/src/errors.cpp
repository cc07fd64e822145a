/*
 * Builds one text for both what() and toString(), such as "ApiException(404 not_found: no such
 * word)", and recognizes the two error codes that call for a new e-mail code.
 */
#include "tarvelo_api/src/errors.h"

namespace tarvelo::api {
namespace {

QString textOf(int status, const QString& error, const std::optional<QString>& detail) {
    QString text =
        QStringLiteral("ApiException(") + QString::number(status) + QLatin1Char(' ') + error;
    if (detail)
        text += QStringLiteral(": ") + *detail;
    return text + QLatin1Char(')');
}

} // namespace

// The base is initialized first, so textOf reads `error` and `detail` before they are moved from.
ApiException::ApiException(int status, QString error, std::optional<QString> detail)
    : std::runtime_error(textOf(status, error, detail).toStdString())
    , _status(status)
    , _error(std::move(error))
    , _detail(std::move(detail)) {}

bool ApiException::needsFreshCode() const {
    return _error == QLatin1String("code_expired") || _error == QLatin1String("too_many_attempts");
}

QString ApiException::toString() const {
    return textOf(_status, _error, _detail);
}

} // namespace tarvelo::api
