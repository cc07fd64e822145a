#include "host_app/status/status_icon.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tarvelo::host_app;

namespace {

void expectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << "y";
}

} // namespace

TEST(StatusIcon, ArtworkIsFittedIntoTheInsetImageAndCentred) {
    // Expected points worked out by hand: R = (3.45, 2.7, 17.1 x 12.6), scale 0.913043…,
    // offset (3.6, 2.7), then p' = 1.25 p - (3.08, 3.5) from the arcs' own space.
    struct Case {
        const char* name;
        QPointF start;
        QPointF end;
        // The middle point: the curve's leftmost, since it bulges to smaller x.
        QPointF middle;
    } cases[] = {
        {"small", {5.878043478, 11.282608696}, {5.878043478, 6.717391304}, {4.549316035, 9.0}},
        {"middle", {12.155217391, 13.222826087}, {12.155217391, 4.777173913}, {8.907165671, 9.0}},
        {"large", {19.459565217, 14.364130435}, {19.459565217, 3.635869565}, {14.572082139, 9.0}},
    };

    const StatusIconArtwork artwork = statusIconArtwork();
    EXPECT_NEAR(artwork.strokeWidth, 1.6 * 1.25 * (12.6 / 13.8), 1e-9);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QPolygonF& arc = artwork.arcs[i];
        ASSERT_EQ(arc.size(), 65);
        {
            SCOPED_TRACE("start");
            expectNear(arc.first(), c.start);
        }
        {
            SCOPED_TRACE("end");
            expectNear(arc.last(), c.end);
        }
        {
            SCOPED_TRACE("middle");
            expectNear(arc[32], c.middle);
        }
        for (const QPointF& point : arc)
            EXPECT_LE(point.x(), c.start.x() + 1e-9) << "the curve opens to the right";
    }
    // Three nested curves growing from left to right.
    EXPECT_LT(artwork.arcs[0][32].x(), artwork.arcs[1][32].x());
    EXPECT_LT(artwork.arcs[1][32].x(), artwork.arcs[2][32].x());
}

TEST(StatusIcon, RadiiTooShortForTheChordAreScaledUp) {
    // Radius 1 cannot span 10: it becomes 5, a half circle over the chord, swept through
    // the negative y side in the y-down space.
    const QPolygonF points = ellipticalArcPoints({0, 0}, {10, 0}, 1, 1);
    ASSERT_EQ(points.size(), 65);
    expectNear(points.first(), {0, 0});
    expectNear(points[32], {5, -5});
    expectNear(points.last(), {10, 0});
}

TEST(StatusIcon, RenderingStrokesOnlyInsideTheArtwork) {
    const QImage image = renderStatusIcon(48, Qt::black);
    ASSERT_EQ(image.size(), QSize(48, 48));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            ++inked;
            // The 24 x 18 artwork sits centred in the square: 6 px of the 48 above and below.
            EXPECT_GE(y, 6 + 2) << x << "," << y;
            EXPECT_LT(y, 48 - 6 - 2) << x << "," << y;
            EXPECT_LT(x, 44) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 100);
}
