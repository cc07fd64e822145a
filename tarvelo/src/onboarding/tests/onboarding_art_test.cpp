/*
 * Checks the drawn parts of onboarding: the timing functions as plain numbers, the looping
 * vignette by its state and rendered frames, and the permission card by comparing pictures. The
 * timing functions take a loop time or a phase and need no widget, so they are checked against
 * worked values. The widget tests compare whole images for equal or different and do not look for
 * particular pixels.
 */
#include "platform/motion/fake_motion_preference.h"
#include "tarvelo/src/onboarding/capture_loop_timing.h"
#include "tarvelo/src/onboarding/capture_loop_vignette.h"
#include "tarvelo/src/onboarding/permission_trust_card.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::onboarding;
namespace timing = tarvelo::onboarding::loop_timing;
using tarvelo::app_core::design::LivePalette;
using tarvelo::app_core::design::OnboardingPalette;

namespace {

TEST(CaptureLoopTiming, FunctionsFollowTheirCurves) {
    struct Case {
        const char* name;
        double value;
        double expected;
    };
    // Worked values: ramp(0.3, 0.2, 0.4) is 0.1 of a 0.2 span, so 0.5. The env case at 0.89 is
    // halfway down from 0.84 to 0.94. The ring peaks at 0.35 of its 0.62 window, and 0.675 is
    // midway from that peak to the end, so it is half faded there.
    const Case cases[] = {
        {"ease start", timing::ease(0), 0},
        {"ease quarter", timing::ease(0.25), 0.12916},
        {"ease middle", timing::ease(0.5), 0.5},
        {"ease three quarters", timing::ease(0.75), 0.87084},
        {"ease clamps below", timing::ease(-1), 0},
        {"ease clamps above", timing::ease(2), 1},
        {"incoming step curve", timing::cubicBezier(0.215, 0.61, 0.355, 1, 0.5), 0.87509},
        {"outgoing step curve", timing::cubicBezier(0.55, 0.055, 0.675, 0.19, 0.5), 0.14527},
        {"ramp before", timing::ramp(0.1, 0.2, 0.4), 0},
        {"ramp inside", timing::ramp(0.3, 0.2, 0.4), 0.5},
        {"ramp after", timing::ramp(0.9, 0.2, 0.4), 1},
        {"env before", timing::env(0.1, 0.16, 0.22, 0.84, 0.94), 0},
        {"env rising", timing::env(0.19, 0.16, 0.22, 0.84, 0.94), 0.5},
        {"env top", timing::env(0.5, 0.16, 0.22, 0.84, 0.94), 1},
        {"env falling", timing::env(0.89, 0.16, 0.22, 0.84, 0.94), 0.5},
        {"env after", timing::env(0.95, 0.16, 0.22, 0.84, 0.94), 0},
        {"ring before its window", timing::workingRingOpacity(0.1, 0.16), 0},
        {"ring opens at 0.15", timing::workingRingOpacity(0.16, 0.16), 0.15},
        {"ring at its peak", timing::workingRingOpacity(0.62 * 0.35, 0), 1},
        {"ring fading", timing::workingRingOpacity(0.62 * 0.675, 0), 0.5},
        {"ring after its window", timing::workingRingOpacity(0.7, 0), 0},
        {"press before", timing::press(0.41), 0},
        {"press halfway down", timing::press(0.425), 0.5},
        {"press deepest", timing::press(0.44), 1},
        {"press released", timing::press(0.47), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected curve values are rounded to five decimals, well within this tolerance.
        EXPECT_NEAR(c.value, c.expected, 1e-4);
    }
}

TEST(CaptureLoopTiming, PulseRunsOutwardsAndIsDarkInTheStillFrame) {
    // Innermost ring lit first: at p 0.1 only it is on.
    const auto early = timing::workingVeskOpacities(0.1);
    EXPECT_EQ(early[0], 0);
    EXPECT_EQ(early[1], 0);
    EXPECT_GT(early[2], 0);
    // The ramp turns loop time from 0.49 to 0.78 into a pulse phase from 0 to 1; the still frame's
    // phase must leave every ring exactly at zero.
    const auto still = timing::workingVeskOpacities(timing::ramp(timing::kStillT, 0.49, 0.78));
    EXPECT_EQ(still, (std::array<double, 3>{0, 0, 0}));
}

TEST(CaptureLoopVignette, ReducedMotionStopsOnTheStillFrameAndResumes) {
    tarvelo::platform::FakeMotionPreference motion;
    motion.setReduceMotion(true);
    const LivePalette palette;
    CaptureLoopVignette vignette(palette, motion);
    EXPECT_FALSE(vignette.isAnimating());
    EXPECT_DOUBLE_EQ(vignette.loopTime(), timing::kStillT);
    // The vignette has to follow a change of the preference at once, as no events are processed
    // before the next check.
    motion.setReduceMotion(false);
    EXPECT_TRUE(vignette.isAnimating());
    motion.setReduceMotion(true);
    EXPECT_FALSE(vignette.isAnimating());
    EXPECT_EQ(vignette.heightForWidth(260), 94);
}

TEST(CaptureLoopVignette, CursorRestsOnTheWordAndFramesDifferOverTheLoop) {
    tarvelo::platform::FakeMotionPreference motion;
    const LivePalette palette;
    CaptureLoopVignette vignette(palette, motion);
    // The word starts the sentence's first line after "Capture “", near the laptop's left.
    const QPointF target = vignette.cursorTarget();
    EXPECT_GT(target.x(), 46);
    EXPECT_LT(target.x(), 46 + 162);
    EXPECT_GT(target.y(), 36);
    EXPECT_LT(target.y(), 36 + 40);

    const auto frame = [&](double t) {
        QImage image(520, 188, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so without the fill two equal frames could
        // compare as different.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        vignette.paintFrame(painter, t);
        return image;
    };
    // At the start and the very end only the background, the laptop and the empty phone show.
    EXPECT_EQ(frame(0), frame(0.99));
    // 0.44 is the moment of the deepest press in the timing table above.
    EXPECT_NE(frame(0), frame(0.44));
    EXPECT_NE(frame(0.44), frame(timing::kStillT));
}

TEST(PermissionTrustCard, EditShowsOnlyWhileNotGranted) {
    const LivePalette palette(OnboardingPalette::dark());
    PermissionTrustCard card(palette, true);
    EXPECT_EQ(card.width(), PermissionTrustCard::kWidth);
    // grab() renders the card without showing it, so no window or event pass is needed.
    const QImage withEdit = card.grab().toImage();
    card.setShowEdit(false);
    EXPECT_NE(card.grab().toImage(), withEdit);
}

} // namespace
