/*
 * Checks a card flip in two layers: the pure geometry that turns progress into an angle and an
 * angle into a perspective transform, and the widget that runs the turn over real time. The widget
 * tests drive the card through setState, where a new face under the same number animates and a new
 * number jumps straight to the resting face. They wait on the event loop for progress between 0
 * (front) and 1 (back), then check which label is visible.
 */
#include "tarvelo_app_core/src/design/flip_card.h"
#include "tarvelo_app_core/src/design/flip_geometry.h"
#include "tests/support/async_wait.h"

#include <QLabel>
#include <QtMath>
#include <gtest/gtest.h>

namespace tarvelo::app_core::design {
namespace {

TEST(FlipGeometry, QuarterTurnStillShowsTheFront) {
    EXPECT_FALSE(flipShowsBack(0));
    EXPECT_FALSE(flipShowsBack(M_PI / 2));
    // The switch comes strictly after the quarter turn: M_PI / 2 itself still shows the front, and
    // the next double above it already shows the back.
    EXPECT_TRUE(flipShowsBack(std::nextafter(M_PI / 2, 4.0)));
    EXPECT_TRUE(flipShowsBack(M_PI));
    EXPECT_DOUBLE_EQ(flipAngle(0), 0);
    EXPECT_DOUBLE_EQ(flipAngle(1), M_PI);
    // Eased: slow at both ends.
    EXPECT_LT(flipAngle(0.1), 0.1 * M_PI);
    EXPECT_GT(flipAngle(0.9), 0.9 * M_PI);
}

TEST(FlipGeometry, TurnsAboutTheCentreLineWithPerspective) {
    const QSizeF size(400, 300);
    const QPointF centre(200, 150);
    for (qreal angle : {0.0, 0.6, M_PI / 2 - 0.01, 2.0, M_PI}) {
        SCOPED_TRACE(angle);
        const QTransform t = flipFaceTransform(angle, size);
        EXPECT_NEAR(t.map(centre).x(), 200, 1e-9);
        EXPECT_NEAR(t.map(centre).y(), 150, 1e-9);
    }
    // At rest, front and back are both drawn as they are.
    for (qreal angle : {0.0, M_PI}) {
        const QTransform t = flipFaceTransform(angle, size);
        EXPECT_NEAR(t.map(QPointF(10, 20)).x(), 10, 1e-9);
        EXPECT_NEAR(t.map(QPointF(10, 20)).y(), 20, 1e-9);
    }
    // Part way, the card narrows and one vertical edge comes nearer (taller) than the other.
    const QTransform t = flipFaceTransform(0.8, size);
    // QPolygonF lists the corners of a rectangle from the top left clockwise, so points 0 and 3
    // bound the left edge and points 1 and 2 the right.
    const QPolygonF card = t.map(QPolygonF(QRectF(QPointF(0, 0), size)));
    const qreal leftHeight = card[3].y() - card[0].y();
    const qreal rightHeight = card[2].y() - card[1].y();
    EXPECT_LT(card.boundingRect().width(), 400);
    EXPECT_NE(qRound(leftHeight), qRound(rightHeight));
}

struct Faces {
    QLabel* front = new QLabel(QStringLiteral("serene"));
    QLabel* back = new QLabel(QStringLiteral("calm and untroubled"));
};

TEST(FlipCard, SameCardTurnsAndTheRestingFaceIsLive) {
    Faces faces;
    FlipCard card(false, 0, faces.front, faces.back);
    card.resize(320, 200);
    card.show();
    EXPECT_TRUE(faces.front->isVisible());
    EXPECT_FALSE(faces.back->isVisible());

    card.setState(true, 0);
    EXPECT_TRUE(card.isTurning());
    // The live label must be hidden as soon as the turn starts, before any event has run.
    EXPECT_FALSE(faces.front->isVisible());
    // A frame of the turn draws something (from the snapshots).
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return card.animationValue() > 0.2; }));
    const QImage frame = card.grab().toImage();
    EXPECT_FALSE(frame.isNull());

    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return !card.isTurning(); }));
    EXPECT_EQ(card.animationValue(), 1.0);
    EXPECT_TRUE(faces.back->isVisible());
    EXPECT_FALSE(faces.front->isVisible());
    EXPECT_EQ(faces.back->geometry(), card.rect());
}

TEST(FlipCard, NextCardShowsItsFrontAtOnce) {
    Faces faces;
    FlipCard card(true, 3, faces.front, faces.back);
    card.resize(320, 200);
    card.show();
    EXPECT_EQ(card.animationValue(), 1.0);
    EXPECT_TRUE(faces.back->isVisible());

    card.setState(false, 4);
    EXPECT_FALSE(card.isTurning());
    EXPECT_EQ(card.animationValue(), 0.0);
    EXPECT_TRUE(faces.front->isVisible());
    EXPECT_FALSE(faces.back->isVisible());
    // Draining the queue lets a leftover animation step run if there is one; the value must still
    // be 0 afterwards.
    tarvelo::testing::drainEvents();
    EXPECT_EQ(card.animationValue(), 0.0);

    // Also in the middle of a turn.
    card.setState(true, 4);
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return card.animationValue() > 0.1; }));
    // The face stays the same here and only the number changes, yet progress must go from just
    // above 0.1 to 1 at once.
    card.setState(true, 5);
    EXPECT_FALSE(card.isTurning());
    EXPECT_EQ(card.animationValue(), 1.0);
    EXPECT_TRUE(faces.back->isVisible());
}

TEST(FlipCard, ToggleDuringATurnReversesFromWhereItIs) {
    Faces faces;
    FlipCard card(false, 0, faces.front, faces.back);
    card.resize(320, 200);
    card.show();
    card.setState(true, 0);
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return card.animationValue() >= 0.4; }));
    card.setState(false, 0);
    // Read straight after the reversal: progress must carry on from about 0.4, neither falling to
    // 0 nor jumping to 1. The lower bound of 0.3 leaves some slack.
    const qreal turnedTo = card.animationValue();
    EXPECT_GT(turnedTo, 0.3);
    EXPECT_LT(turnedTo, 1.0);
    EXPECT_TRUE(card.isTurning());

    qreal last = turnedTo;
    bool monotonic = true;
    // The predicate samples progress at each poll as well as looking for the end. One rising
    // sample sets `monotonic` to false for good, and starting `last` at turnedTo means the first
    // sample is compared too.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] {
        monotonic = monotonic && card.animationValue() <= last;
        last = card.animationValue();
        return !card.isTurning();
    }));
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(card.animationValue(), 0.0);
    EXPECT_TRUE(faces.front->isVisible());
    EXPECT_FALSE(faces.back->isVisible());
}

} // namespace
} // namespace tarvelo::app_core::design
