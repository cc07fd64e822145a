/*
 * Checks the panel's placement and the mark's geometry, fit and pulse as plain calculations,
 * without showing a window. Expected values are worked out from the arc table and the timing
 * constants, so a change to either has to be carried over here. Tolerances allow for curves that
 * Qt approximates with Béziers and for rounding.
 */
#include "capture_native/host/capture/loading_indicator/capture_loading_mark.h"
#include "capture_native/host/capture/loading_indicator/capture_loading_panel.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

void expectRectNear(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 0.01);
    EXPECT_NEAR(actual.top(), expected.top(), 0.01);
    EXPECT_NEAR(actual.right(), expected.right(), 0.01);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 0.01);
}

} // namespace

TEST(LoadingPanelFrame, CentredAndRaisedThenClampedWithTheBottomWinning) {
    struct Case {
        const char* name;
        std::optional<QRect> available;
        QRect frame;
    };
    // On the second screen the top is 528 - 44 - 79.36 = 404.64, rounded to 405. In the 100-high
    // area it is 50 - 44 - 8 = -2, clamped to 0, where the panel still fits.
    const Case cases[] = {
        {"1440 x 900 at the origin", QRect(0, 0, 1440, 900), QRect(672, 334, 96, 88)},
        {"no screen at all", std::nullopt, QRect(672, 334, 96, 88)},
        {"a second screen beside a top bar", QRect(1920, 32, 1280, 992), QRect(2512, 405, 96, 88)},
        {"too low for the raise", QRect(0, 0, 800, 100), QRect(352, 0, 96, 88)},
        {"lower than the panel: its bottom edge sits at the bottom", QRect(0, 0, 1440, 80),
         QRect(672, -8, 96, 88)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadingPanelFrame(c.available), c.frame);
    }
}

TEST(LoadingMark, ArcsAreTheSmallForwardSweepBetweenTheirEnds) {
    const auto arcs = markArcs();
    // Arc 1 runs from (10.5, 13) up to (10.5, 9) on a circle of radius 2.3 whose centre lies
    // sqrt(2.3^2 - 2^2) to the right, bulging left; then placed by 1.25 (p + offset) - (3.08, 3.5).
    const double left = 10.5 + std::sqrt(2.3 * 2.3 - 4) - 2.3;
    // Only the x offset is a parameter, because the y offset is 3.0 for all the arcs.
    const auto place = [](double x, double y, double dx) {
        return QPointF(1.25 * (x + dx) - 3.08, 1.25 * (y + 3.0) - 3.5);
    };
    expectRectNear(arcs[0].boundingRect(), QRectF(place(left, 9, -2.2), place(10.5, 13, -2.2)));
    const QPointF start = arcs[0].elementAt(0);
    EXPECT_NEAR(start.x(), place(10.5, 13, -2.2).x(), 1e-9);
    EXPECT_NEAR(start.y(), place(10.5, 13, -2.2).y(), 1e-9);
    // Looser than for the start: the start is a given point, while the end is reached through
    // computed angles.
    EXPECT_NEAR(arcs[0].currentPosition().y(), place(10.5, 9, -2.2).y(), 1e-3);

    // Arc 3's radii are large enough for its chord: it stays a small arc short of its ellipse.
    const QRectF third = arcs[2].boundingRect();
    // The height is just the chord, 11.75. The large arc would pass the top and bottom of the
    // ellipse and measure 1.25 * 10 = 12.5; it would also be wider than one radius, which the next
    // check rules out.
    EXPECT_NEAR(third.height(), 1.25 * 9.4, 0.01);
    EXPECT_LT(third.width(), 1.25 * 6.5);
}

TEST(LoadingMark, FitsCentredWithAFourUnitInsetAndScaledStrokes) {
    const std::optional<FittedMark> fitted = fitMark(QSizeF(44, 32));
    ASSERT_TRUE(fitted);
    QRectF united;
    for (const QPainterPath& arc : fitted->arcs)
        united = united.isNull() ? arc.boundingRect() : united.united(arc.boundingRect());
    // The tighter axis touches the inset; the mark is centred on both.
    const bool heightBound = std::abs(united.height() - 24) < 1e-6;
    // 44 x 32 less 4 on each side leaves 36 x 24. Either axis may be the tight one, so the test
    // does not depend on the mark's proportions.
    const bool widthBound = std::abs(united.width() - 36) < 1e-6;
    EXPECT_TRUE(heightBound || widthBound) << united.width() << " x " << united.height();
    EXPECT_LE(united.width(), 36 + 1e-6);
    EXPECT_LE(united.height(), 24 + 1e-6);
    EXPECT_NEAR(united.center().x(), 22, 1e-6);
    EXPECT_NEAR(united.center().y(), 16, 1e-6);

    // The scale is recovered by comparing heights before and after the fit, then used to check the
    // stroke, which is 2 units wide before scaling.
    QRectF design;
    for (const QPainterPath& arc : markArcs())
        design = design.isNull() ? arc.boundingRect() : design.united(arc.boundingRect());
    const double scale = united.height() / design.height();
    EXPECT_NEAR(fitted->lineWidth, 2 * scale, 1e-6);

    // Exactly 2 already counts as too small, and either side alone is enough to refuse.
    EXPECT_FALSE(fitMark(QSizeF(2, 32)));
    EXPECT_FALSE(fitMark(QSizeF(44, 1.5)));
}

TEST(LoadingMark, PulseFadesEachArcUpAndBackInTurn) {
    struct Case {
        int arc;
        double seconds;
        double opacity;
    };
    // Peaks come 0.7 s after each arc's start: 0.7, 0.23 + 0.7 = 0.93 and 0.46 + 0.7 = 1.16. Arc 0
    // peaks again 1.4 s later, at 2.1. At 1.4 and 1.86 a cycle ends; rounding to either side of
    // the wrap still gives 0.28.
    const Case cases[] = {
        {0, 0.0, 0.28},  {0, 0.35, 0.64}, {0, 0.7, 1.0},   {0, 1.05, 0.64},
        {0, 1.4, 0.28},  {0, 2.1, 1.0},   {1, 0.2, 0.28},  {1, 0.93, 1.0},
        {2, 0.46, 0.28}, {2, 1.16, 1.0},  {2, 1.86, 0.28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arc " << c.arc << " at " << c.seconds << " s");
        EXPECT_NEAR(pulseOpacity(c.arc, c.seconds), c.opacity, 1e-3);
    }
    // Easing: slow at the ends, fast in the middle.
    EXPECT_LT(pulseOpacity(0, 0.07) - 0.28, 0.72 * 0.1);
}
