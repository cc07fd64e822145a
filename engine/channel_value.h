#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace tarvelo::engine {

// The kinds a channel carries: null (an invalid QVariant or nullptr), bool, integers that
// fit 64 signed bits, double, QString, QByteArray, QVariantList and QVariantMap of those.
// Answers what is wrong with `value` ("args.lines[2]: QDateTime is not a channel value"),
// or nothing when every part of it may cross.
std::optional<QString> channelValueProblem(const QVariant& value,
                                           const QString& path = QStringLiteral("value"));

} // namespace tarvelo::engine
