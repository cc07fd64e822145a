/*
 * Runs statusPanelPosition over a table of icons, screens and pointers and compares each result
 * with a fixed corner. The rows cover both sides of the icon, clamping at the left and right, a
 * screen that doesn't start at 0, panels larger than the screen, and the fallback to the pointer.
 */
#include "host_app/status/status_panel_placement.h"

#include <gtest/gtest.h>

using tarvelo::host_app::statusPanelPosition;

TEST(StatusPanelPlacement, PanelHangsByTheTrayIconOrBesideThePointerInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize panel(248, 300);
    struct Case {
        const char* name;
        // Both std::nullopt and an empty rectangle must lead to the pointer.
        std::optional<QRect> icon;
        QRect available;
        QPoint pointer;
        QSize panel;
        // For the icon at (1257, 777), aligning right edges gives x = 1279 - 248 = 1031, which the
        // margin lowers to 1280 - 248 - 4 = 1028; y is 777 - 300 - 4 = 473.
        QPoint expected;
    } cases[] = {
        {"tray at the top: right edges aligned, 4 below",
         QRect(1100, 1, 22, 22),
         screen,
         {},
         panel,
         {1122 - 248, 27}},
        {"tray at the top left: kept 4 inside the left edge",
         QRect(2, 1, 22, 22),
         screen,
         {},
         panel,
         {4, 27}},
        {"tray at the bottom right: 4 above the icon",
         QRect(1257, 777, 22, 22),
         screen,
         {},
         panel,
         {1028, 777 - 300 - 4}},
        {"icon at the very right edge: kept 4 inside",
         QRect(1270, 1, 22, 22),
         screen,
         {},
         panel,
         {1280 - 248 - 4, 27}},
        {"second screen, tray at its top",
         QRect(2500, 0, 24, 24),
         QRect(1280, 0, 1280, 1024),
         {},
         panel,
         {2524 - 248, 28}},
        {"panel wider than the screen sticks to the right margin",
         QRect(300, 0, 20, 20),
         QRect(0, 0, 400, 800),
         {},
         QSize(500, 300),
         {400 - 500 - 4, 24}},
        {"taller than the screen: kept 4 below its top",
         QRect(1257, 1, 22, 22),
         QRect(0, 0, 1280, 200),
         {},
         panel,
         {1028, 4}},
        {"no geometry: beside the pointer", std::nullopt, screen, {600, 300}, panel, {600, 300}},
        {"no geometry near the bottom right: opens up and to the left",
         std::nullopt,
         screen,
         {1270, 790},
         panel,
         {1270 - 248, 790 - 300}},
        {"empty geometry counts as none", QRect(), screen, {100, 100}, panel, {100, 100}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since EXPECT_EQ lets the loop go on.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusPanelPosition(c.panel, c.icon, c.available, c.pointer), c.expected);
    }
}
