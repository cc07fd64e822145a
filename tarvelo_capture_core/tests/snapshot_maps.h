#pragma once

#include <QJsonDocument>
#include <QString>
#include <QVariantMap>
#include <gtest/gtest.h>

// Helpers that build snapshot maps as the channel delivers them.
namespace tarvelo::capture_core::testing {

inline QVariantMap rectMap(double x, double y, double w, double h) {
    return {{QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("width"), w},
            {QStringLiteral("height"), h}};
}

inline QVariantMap pointMap(double x, double y) {
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

// A JSON object as a channel map: integers stay integers, 3.0 stays a double.
inline QVariantMap jsonMap(const char* json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.toVariant().toMap();
}

} // namespace tarvelo::capture_core::testing
