/*
 * Checks three pointer lookups: which window lies under it, where it sits within a frame, and
 * which screen holds it. Each test runs a table of cases through one function, with SCOPED_TRACE
 * naming the failing case. Windows are listed front to back, so their order in a case is part of
 * the input. Pixel input has its origin at the top-left, while the normalised pointer counts
 * upwards from the bottom.
 */
#include "capture_native/host/capture/capture_engine/window_under_cursor.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::platform::ScreenInfo;
using tarvelo::platform::WindowDescription;
using tarvelo::platform::WindowKind;

namespace {

WindowDescription window(quint32 id, QRect frame) {
    WindowDescription w;
    w.id = id;
    w.frame = frame;
    w.viewable = true;
    return w;
}

} // namespace

TEST(WindowUnderCursor, PicksTheFrontMostOrdinaryWindow) {
    const WindowDescription back = window(1, QRect(0, 0, 800, 600));
    // The window is taken by value, so a change made for one case leaves front intact for the
    // others.
    const auto with = [](WindowDescription w, auto change) {
        change(w);
        return w;
    };
    struct Case {
        const char* name;
        std::vector<WindowDescription> frontToBack;
        QSet<quint32> own;
        double x, y;
        std::optional<quint32> expected;
    };
    const WindowDescription front = window(2, QRect(100, 100, 200, 100));
    // Wherever back is listed it contains the pointer, so skipping the window before it shows up
    // as id 1, not as an empty result. The front frame covers x 100 to 299 and y 100 to 199: its
    // left and top edges count as inside, while 300 and 200 are already outside.
    const Case cases[] = {
        {"front-most wins", {front, back}, {}, 150, 150, 2},
        {"pointer outside the front window", {front, back}, {}, 50, 50, 1},
        {"own window skipped", {front, back}, {2}, 150, 150, 1},
        {"unmapped skipped",
         {with(front, [](auto& w) { w.viewable = false; }), back},
         {},
         150,
         150,
         1},
        {"override-redirect skipped",
         {with(front, [](auto& w) { w.overrideRedirect = true; }), back},
         {},
         150,
         150,
         1},
        {"dock or menu skipped",
         {with(front, [](auto& w) { w.kind = WindowKind::other; }), back},
         {},
         150,
         150,
         1},
        {"dialog taken",
         {with(front, [](auto& w) { w.kind = WindowKind::dialog; }), back},
         {},
         150,
         150,
         2},
        {"transparent skipped",
         {with(front, [](auto& w) { w.opacity = 0.01; }), back},
         {},
         150,
         150,
         1},
        {"faint but visible taken",
         {with(front, [](auto& w) { w.opacity = 0.02; }), back},
         {},
         150,
         150,
         2},
        {"one pixel wide skipped", {window(3, QRect(150, 100, 1, 100)), back}, {}, 150, 150, 1},
        {"one pixel high skipped", {window(3, QRect(100, 150, 200, 1)), back}, {}, 150, 150, 1},
        {"two by two taken", {window(3, QRect(150, 150, 2, 2)), back}, {}, 150, 150, 3},
        {"left edge inside", {front, back}, {}, 100, 150, 2},
        {"top edge inside", {front, back}, {}, 150, 100, 2},
        {"right edge outside", {front, back}, {}, 300, 150, 1},
        {"bottom edge outside", {front, back}, {}, 150, 200, 1},
        {"nothing qualifies", {front}, {2}, 150, 150, std::nullopt},
        {"empty list", {}, {}, 150, 150, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picked = windowUnderCursor(c.frontToBack, c.x, c.y, c.own);
        // Comparing optionals lets one expectation cover both outcomes without reading the id of
        // an empty result.
        EXPECT_EQ(picked ? std::optional<quint32>(picked->id) : std::nullopt, c.expected);
    }
}

TEST(WindowUnderCursor, PointerIsNormalisedFromTheBottomLeft) {
    struct Case {
        const char* name;
        double x, y;
        QRectF frame;
        double cursorX, cursorY;
    };
    const QRectF frame(100, 200, 400, 300);
    // For (200, 275), x is (200 - 100) / 400 = 0.25 and y is 1 - (275 - 200) / 300 = 0.75. Points
    // beyond the frame are clamped to 0 or 1. A side of zero length counts as fraction 0 before
    // the flip, hence x 0 for no width but y 1 for no height.
    const Case cases[] = {
        {"inside", 200, 275, frame, 0.25, 0.75},
        {"top-left corner", 100, 200, frame, 0, 1},
        {"left of the frame", 50, 275, frame, 0, 0.75},
        {"right of the frame", 900, 275, frame, 1, 0.75},
        {"above the frame", 200, 100, frame, 0.25, 1},
        {"below the frame", 200, 900, frame, 0.25, 0},
        {"zero width", 200, 275, QRectF(100, 200, 0, 300), 0, 0.75},
        {"zero height", 200, 275, QRectF(100, 200, 400, 0), 0.25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [x, y] = normalizedCursor(c.x, c.y, c.frame);
        EXPECT_DOUBLE_EQ(x, c.cursorX);
        EXPECT_DOUBLE_EQ(y, c.cursorY);
    }
}

TEST(WindowUnderCursor, ScreenHoldingThePointerElseThePrimary) {
    const ScreenInfo left{1, QStringLiteral("left"), QRect(0, 0, 1920, 1080), false, 1.0};
    const ScreenInfo right{2, QStringLiteral("right"), QRect(1920, 0, 1280, 1024), true, 1.0};
    struct Case {
        const char* name;
        std::vector<ScreenInfo> screens;
        double x, y;
        std::optional<QString> expected;
    };
    // The left screen ends at x 1919 and y 1079, so x 1920 belongs to its neighbour and (100,
    // 1080) lies on neither screen. That point falls back to the right screen, the primary one,
    // though it is not the nearest. Without a primary there is no fallback and the result is
    // empty.
    const Case cases[] = {
        {"on the left", {left, right}, 10, 10, QStringLiteral("left")},
        {"right edge belongs to the next", {left, right}, 1920, 10, QStringLiteral("right")},
        {"in a gap below the left screen: primary",
         {left, right},
         100,
         1080,
         QStringLiteral("right")},
        {"no primary, no screen", {left}, -5, 10, std::nullopt},
        {"no screens", {}, 10, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto screen = screenUnderPointer(c.screens, c.x, c.y);
        EXPECT_EQ(screen ? std::optional<QString>(screen->name) : std::nullopt, c.expected);
    }
}
