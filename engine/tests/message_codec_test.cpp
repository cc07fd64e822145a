/*
 * Checks the codec on its own, without a messenger. Tables of named values go through it, and
 * SCOPED_TRACE puts the row's name into a failure. Values of the first table must come back equal
 * and with a fixed type; those of the second must make encode throw a CodecError whose text
 * contains the row's fragment.
 */
#include "engine/message_codec.h"

#include <QDateTime>
#include <QPoint>
#include <QUrl>
#include <gtest/gtest.h>

using tarvelo::engine::CodecError;
using tarvelo::engine::MessageCodec;

TEST(MessageCodec, EveryChannelKindRoundTrips) {
    struct Case {
        const char* name;
        QVariant value;
        QMetaType::Type decodedType;
    };
    // -9007199254740993 is -(2^53 + 1), which a double cannot hold exactly, so a detour through
    // double would change the value and fail the row.
    const Case cases[] = {
        {"null", QVariant(), QMetaType::UnknownType},
        {"true", true, QMetaType::Bool},
        {"false", false, QMetaType::Bool},
        {"int widens to 64 bits", 7, QMetaType::LongLong},
        {"64-bit integer", QVariant::fromValue<qint64>(-9007199254740993LL), QMetaType::LongLong},
        {"integral double stays a double", 3.0, QMetaType::Double},
        {"fractional double", 0.125, QMetaType::Double},
        {"text with non-BMP characters", QStringLiteral("naïve 😀 字"), QMetaType::QString},
        {"empty text", QString(""), QMetaType::QString},
        {"bytes", QByteArray("\x00\xff\x10", 3), QMetaType::QByteArray},
        {"list", QVariantList{1, QStringLiteral("a"), QVariant(), 2.5}, QMetaType::QVariantList},
        {"nested map",
         QVariantMap{
             {QStringLiteral("lines"), QVariantList{QVariantMap{{QStringLiteral("x"), 0.5}}}},
             {QStringLiteral("ok"), true}},
         QMetaType::QVariantMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant decoded = MessageCodec::decode(MessageCodec::encode(c.value));
        // QVariant's == converts between number types, so an int 7 equals a 64-bit 7. Equality
        // alone would not show the widening; the type check does.
        EXPECT_EQ(decoded.typeId(), int(c.decodedType));
        EXPECT_EQ(decoded, c.value);
    }
}

TEST(MessageCodec, OtherKindsAreRefusedAtTheSenderWithThePath) {
    struct Case {
        const char* name;
        QVariant value;
        const char* mentioned;
    };
    const Case cases[] = {
        {"date", QDateTime::currentDateTime(), "value: QDateTime"},
        {"url", QUrl(QStringLiteral("https://example.org")), "QUrl"},
        {"point inside a list inside a map",
         QVariantMap{{QStringLiteral("boxes"), QVariantList{1, QPoint(1, 2)}}},
         "value.boxes[1]: QPoint"},
        {"unsigned beyond 64 signed bits", QVariant::fromValue<quint64>(~0ULL), "does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MessageCodec::encode(c.value);
            // Reached only when encode did not throw; without it, a value that slipped through
            // would pass unnoticed.
            ADD_FAILURE() << "encoded a value no channel carries";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentioned), std::string::npos) << e.what();
        }
    }
}

TEST(MessageCodec, GarbageBytesAreRefused) {
    EXPECT_THROW(MessageCodec::decode(QByteArray("\xff\xff\xff", 3)), CodecError);
}
