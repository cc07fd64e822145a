#pragma once

#include "tests/support/qstring_printer.h"

#include <QJsonDocument>
#include <QString>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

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

// A recognised line as the host sends it: characters `charWidth` wide from x, with one word
// run for every piece between spaces.
inline QVariantMap wordLine(const QString& text, double x, double y, double charWidth,
                            double height = 0.02, double confidence = 0.95) {
    QVariantList runs;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end] != u' ')
            ++end;
        runs.append(QVariantMap{
            {QStringLiteral("range"), QVariantMap{{QStringLiteral("start"), qint64(i)},
                                                  {QStringLiteral("end"), qint64(end)}}},
            {QStringLiteral("text"), text.sliced(i, end - i)},
            {QStringLiteral("box"), rectMap(x + i * charWidth, y, (end - i) * charWidth, height)}});
        i = end;
    }
    return {{QStringLiteral("text"), text},
            {QStringLiteral("box"), rectMap(x, y, text.size() * charWidth, height)},
            {QStringLiteral("confidence"), confidence},
            {QStringLiteral("wordRuns"), runs}};
}

// A JSON object as a channel map: integers stay integers, 3.0 stays a double.
inline QVariantMap jsonMap(const char* json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.toVariant().toMap();
}

} // namespace tarvelo::capture_core::testing
