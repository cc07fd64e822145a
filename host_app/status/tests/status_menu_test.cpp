/*
 * Drives the status menu controller through its real panel widgets, with mouse and key events sent
 * straight to them. The fixture's callbacks read the `armed` and `dark` flags, so a test changes a
 * flag and calls show() again to see the header and palette follow. Row actions append to `ran`,
 * which records both that a row ran and whether the panel was still open at that moment.
 */
#include "host_app/status/menu_row_view.h"
#include "host_app/status/status_menu_controller.h"
#include "host_app/status/status_menu_palette.h"
#include "host_app/status/status_menu_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace tarvelo::host_app;

namespace {

class StatusMenuTest : public ::testing::Test {
protected:
    // The lambdas read the flags through `this` when they are called, so a change made after
    // construction counts at the next call.
    StatusMenuTest()
        : controller({[this] { return armed; }, [] { return QStringLiteral("Alt+E"); },
                      [this] { return dark; }, QIcon()}) {
        controller.setRows({
            StatusMenuRow::item(QStringLiteral("Review"), QStringLiteral("Alt+R"),
                                [this] {
                                    // The text depends on isOpen() while the action runs, which
                                    // lets a test check the order of closing and running from the
                                    // list alone.
                                    ran << (controller.isOpen() ? "review while open"
                                                                : "review after closing");
                                }),
            StatusMenuRow::line(),
            StatusMenuRow::item(QStringLiteral("Quit Tarvelo"), std::nullopt,
                                [this] { ran << "quit"; }),
        });
    }

    QStringList labels() const {
        QStringList texts;
        // Labels without text are skipped so that they don't shift the header's title and hint
        // from the first two places.
        for (const QLabel* label : controller.panel()->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    MenuRowView* row(const QString& title) const {
        for (MenuRowView* view : controller.panel()->findChildren<MenuRowView*>())
            if (view->title() == title)
                return view;
        // Null means that no row has this exact title; a test that uses the row directly relies on
        // it being there.
        return nullptr;
    }
    // Both events go to `widget` even when `releaseAt` lies outside it, as Qt does for a real
    // drag, where the pressed widget keeps the mouse until the release.
    static void click(QWidget* widget, QPoint pressAt, QPoint releaseAt) {
        QMouseEvent press(QEvent::MouseButtonPress, pressAt, widget->mapToGlobal(pressAt),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, widget->mapToGlobal(releaseAt),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    bool armed = true;
    bool dark = false;
    QStringList ran;
    // Declared last, so the flags and `ran` that its callbacks use are built before it and
    // destroyed after it.
    StatusMenuController controller;
};

} // namespace

TEST_F(StatusMenuTest, HeaderSaysHowToCaptureAndIsBuiltAtEachOpening) {
    controller.show(QRect(600, 0, 22, 22), {});
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(labels().mid(0, 2),
              (QStringList{QStringLiteral("OCR capture armed"),
                           QStringLiteral("Press Alt+E near a word to capture")}));
    EXPECT_EQ(controller.panel()->width(), 248);
    EXPECT_EQ(controller.panel()->windowFlags() & Qt::Popup, Qt::Popup);
    EXPECT_EQ(row(QStringLiteral("Review"))->keyCaps(),
              (QStringList{QStringLiteral("Alt"), QStringLiteral("R")}));
    EXPECT_TRUE(row(QStringLiteral("Quit Tarvelo"))->keyCaps().isEmpty());
    EXPECT_EQ(controller.panel()->menuPalette().tint, StatusMenuPalette::light().tint);

    armed = false;
    dark = true;
    // There is no close() in between: showing again while open must also pick up the new flags.
    controller.show(QRect(600, 0, 22, 22), {});
    EXPECT_EQ(labels().mid(0, 2), (QStringList{QStringLiteral("Clipboard mode"),
                                               QStringLiteral("Copy text, then Alt+E · OCR off")}));
    EXPECT_EQ(controller.panel()->menuPalette().tint, StatusMenuPalette::dark().tint);
    EXPECT_NE(StatusMenuPalette::light().ink, StatusMenuPalette::dark().ink);
}

TEST_F(StatusMenuTest, ARowRunsOnAReleaseInsideItAfterThePanelClosed) {
    controller.show(std::nullopt, {100, 100});
    MenuRowView* review = row(QStringLiteral("Review"));
    ASSERT_NE(review, nullptr);

    // The release lies 20 pixels below the row's bottom edge, so the press alone must neither run
    // the action nor close the panel.
    click(review, {20, 15}, {20, review->height() + 20});
    EXPECT_TRUE(ran.isEmpty()) << "a release outside the row ran it";
    EXPECT_TRUE(controller.isOpen());

    click(review, {20, 15}, {30, 10});
    EXPECT_EQ(ran, QStringList{QStringLiteral("review after closing")});
    EXPECT_FALSE(controller.isOpen());
}

TEST_F(StatusMenuTest, EscapeClosesThePanelAndClosingTwiceIsHarmless) {
    controller.show(std::nullopt, {100, 100});
    // A QPointer turns null if the panel is deleted on closing, so the visibility check below
    // works whether the panel is hidden or destroyed.
    QPointer<StatusMenuPanel> panel = controller.panel();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(panel, &escape);
    EXPECT_FALSE(controller.isOpen());
    EXPECT_FALSE(panel && panel->isVisible());
    // Nothing is open any more at this point; the show() that follows also proves that the
    // controller can still open a panel.
    controller.close();

    controller.show(std::nullopt, {100, 100});
    panel = controller.panel();
    panel->hide(); // as a press outside the popup does
    EXPECT_FALSE(controller.isOpen());
}
