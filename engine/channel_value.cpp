/*
 * Decides whether a QVariant may cross a channel by walking it depth first and stopping at the
 * first part that may not. The recursion extends the path on its way down, so the answer points at
 * the exact element.
 */
#include "engine/channel_value.h"

#include <limits>

namespace tarvelo::engine {

std::optional<QString> channelValueProblem(const QVariant& value, const QString& path) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return std::nullopt;
    case QMetaType::ULongLong:
        // 9223372036854775807 passes and 9223372036854775808 is refused, which lets toCbor in
        // message_codec.cpp use toLongLong() without changing the number.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return path + QStringLiteral(": integer does not fit 64 signed bits");
        return std::nullopt;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (auto problem = channelValueProblem(list[i], path + QStringLiteral("[%1]").arg(i)))
                return problem;
        }
        return std::nullopt;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // With the default path, {a: [1, QDateTime]} reaches the list case as "value.a" and
            // fails there as "value.a[1]".
            if (auto problem = channelValueProblem(it.value(), path + QLatin1Char('.') + it.key()))
                return problem;
        }
        return std::nullopt;
    }
    // Close relatives of the listed kinds end here too: a float or a QStringList must be converted
    // before it is sent.
    default:
        return path + QStringLiteral(": %1 is not a channel value")
                          .arg(QString::fromLatin1(value.metaType().name()));
    }
}

} // namespace tarvelo::engine
