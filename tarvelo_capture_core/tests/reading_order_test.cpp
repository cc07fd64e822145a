#include "tarvelo_capture_core/src/paragraph.h"
#include "tarvelo_capture_core/src/stable_sort.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace tarvelo::capture_core;

namespace {

// A box of height 0.02 whose vertical centre is `centre`.
NormRect boxAt(double x, double centre) {
    return {x, centre - 0.01, 0.3, 0.02};
}

OcrLine lineAt(double x, double centre) {
    OcrLine line;
    line.box = boxAt(x, centre);
    return line;
}

} // namespace

TEST(ReadingOrder, HigherLinesComeFirstUnlessTheCentresAreWithinTheTolerance) {
    struct Case {
        const char* name;
        NormRect a;
        NormRect b;
        bool aFirst;
    };
    const Case cases[] = {
        {"clearly higher, further right", boxAt(0.6, 0.52), boxAt(0.1, 0.50), true},
        {"clearly lower, further left", boxAt(0.1, 0.48), boxAt(0.6, 0.50), false},
        {"same row, left first", boxAt(0.1, 0.505), boxAt(0.6, 0.50), true},
        {"same row, right second", boxAt(0.6, 0.495), boxAt(0.1, 0.50), false},
        {"same row, same left edge: neither first", boxAt(0.1, 0.50), boxAt(0.1, 0.51), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParagraphReconstructor::comesBeforeInReadingOrder(c.a, c.b), c.aFirst);
    }
}

TEST(ReadingOrder, SortsRowsTopToBottomAndLeftToRightWithinARow) {
    const QList<OcrLine> lines = {lineAt(0.55, 0.70), lineAt(0.05, 0.40), lineAt(0.05, 0.705),
                                  lineAt(0.55, 0.405)};
    EXPECT_EQ(ParagraphReconstructor::readingOrder(lines), (QList<int>{2, 0, 1, 3}));
}

TEST(ReadingOrder, ContradictoryAndNaNGeometryStillGivesEveryLineOnce) {
    // Centres 0.010 apart chain across the tolerance, so the answers contradict each other.
    QList<OcrLine> lines;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 1);
    for (int i = 0; i < 200; ++i)
        lines.append(lineAt(x(random), 0.9 - 0.008 * (i % 90)));
    lines[17].box.y = std::numeric_limits<double>::quiet_NaN();
    lines[42].box.x = std::numeric_limits<double>::quiet_NaN();

    QList<int> order = ParagraphReconstructor::readingOrder(lines);
    ASSERT_EQ(order.size(), lines.size());
    std::sort(order.begin(), order.end());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i);
}

TEST(StableSort, KeepsTheOrderOfEqualElements) {
    QList<std::pair<int, char>> items = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    stableSortBy(items, [](const auto& a, const auto& b) { return a.first < b.first; });
    QString letters;
    for (const auto& item : items)
        letters.append(QLatin1Char(item.second));
    EXPECT_EQ(letters, QStringLiteral("ebdac"));
}
