/*
 * Checks how the typed lookups of ChannelArguments treat well-formed, missing and mistyped
 * entries. A lookup answers with an optional, so a bad entry comes back empty instead of as an
 * error, and the caller picks the default with value_or. The first test covers values that are no
 * map and a map without entries; the second reads one map of mixed kinds through the accessors.
 */
#include "capture_native/protocol/channel_arguments.h"

#include <gtest/gtest.h>

using tarvelo::capture_native::protocol::ChannelArguments;

namespace {

QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap result;
    for (const auto& [key, value] : entries)
        result.insert(key, value);
    return result;
}

} // namespace

TEST(ChannelArguments, OnlyAMapIsAMapAndAnEmptyOneGivesEveryDefault) {
    EXPECT_FALSE(ChannelArguments(QVariant()).isMap());
    EXPECT_FALSE(ChannelArguments(QStringLiteral("review")).isMap());
    // A list is not unwrapped, even when its one element is a map.
    EXPECT_FALSE(ChannelArguments(QVariantList{QVariantMap()}).isMap());

    // The braces matter: with parentheses this line would declare a function named empty.
    const ChannelArguments empty{QVariantMap()};
    EXPECT_TRUE(empty.isMap());
    EXPECT_EQ(empty.string(QStringLiteral("unit")).value_or(QString()), QString());
    EXPECT_EQ(empty.string(QStringLiteral("source")).value_or(QStringLiteral("ocr")),
              QStringLiteral("ocr"));
    EXPECT_FALSE(empty.boolean(QStringLiteral("alreadySaved")).value_or(false));
}

TEST(ChannelArguments, AValueOfAKindThatDoesNotFitReadsAsAbsent) {
    const ChannelArguments args(map({
        {QStringLiteral("alreadySaved"), QStringLiteral("true")},
        {QStringLiteral("brightness"), true},
        {QStringLiteral("unit"), QVariant()},
        {QStringLiteral("fraction"), 2.5},
        {QStringLiteral("text"), QStringLiteral("3")},
        {QStringLiteral("whole"), 3.0},
        {QStringLiteral("integer"), qint64(3)},
        {QStringLiteral("huge"), 1e19},
        {QStringLiteral("flag"), false},
        {QStringLiteral("bytesAsText"), QStringLiteral("abc")},
        {QStringLiteral("bytes"), QByteArray("abc")},
        {QStringLiteral("maps"), QVariantList{QVariantMap(), QVariantMap()}},
        {QStringLiteral("mixed"), QVariantList{QVariantMap(), QStringLiteral("x")}},
        {QStringLiteral("names"), QVariantList{QStringLiteral("option"), QStringLiteral("shift")}},
        {QStringLiteral("namesWithNumber"), QVariantList{QStringLiteral("option"), qint64(1)}},
    }));

    // QVariant's own toBool would turn the text "true" into true; the lookup must not convert.
    EXPECT_EQ(args.boolean(QStringLiteral("alreadySaved")), std::nullopt);
    EXPECT_EQ(args.string(QStringLiteral("brightness")), std::nullopt);
    EXPECT_EQ(args.string(QStringLiteral("unit")), std::nullopt);
    EXPECT_EQ(args.string(QStringLiteral("missing")), std::nullopt);

    // A number passes as an integer only when nothing is lost: 3.0 gives 3, 2.5 is not rounded,
    // and 1e19 lies above the largest qint64, about 9.22e18. The text "3" and the flag false are
    // not numbers here.
    EXPECT_EQ(args.integer(QStringLiteral("fraction")), std::nullopt);
    EXPECT_EQ(args.integer(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(args.integer(QStringLiteral("whole")), 3);
    EXPECT_EQ(args.integer(QStringLiteral("integer")), 3);
    EXPECT_EQ(args.integer(QStringLiteral("huge")), std::nullopt);
    EXPECT_EQ(args.integer(QStringLiteral("flag")), std::nullopt);
    // The other direction widens: a stored integer 3 reads as 3.0.
    EXPECT_EQ(args.number(QStringLiteral("integer")), 3.0);
    EXPECT_EQ(args.number(QStringLiteral("fraction")), 2.5);
    EXPECT_EQ(args.number(QStringLiteral("text")), std::nullopt);

    EXPECT_EQ(args.bytes(QStringLiteral("bytesAsText")), std::nullopt);
    EXPECT_EQ(args.bytes(QStringLiteral("bytes")), QByteArray("abc"));

    EXPECT_EQ(args.mapList(QStringLiteral("maps")).value_or(QVariantList()).size(), 2);
    // One element of another kind voids the whole list; it is not skipped.
    EXPECT_EQ(args.mapList(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(args.stringList(QStringLiteral("names")),
              (QStringList{QStringLiteral("option"), QStringLiteral("shift")}));
    EXPECT_EQ(args.stringList(QStringLiteral("namesWithNumber")), std::nullopt);
}
