#include "capture_native/host/overlay/capture_card.h"
#include "capture_native/host/overlay/quiet_text_view.h"
#include "capture_native/host/overlay/tests/overlay_card_fixture.h"
#include "tests/support/async_wait.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/widget_events.h"

#include <QClipboard>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace tarvelo::host {
namespace {

// The card as it stood while the sentence's menu was open.
struct MenuVisit {
    bool opened = false;
    QString selection;
    bool pillShown = false;
    bool cutEnabled = false;
    bool copyEnabled = false;
};

class OverlayCardPointerTest : public OverlayCardTest {
protected:
    QuietTextView* view() { return card().sentenceView; }

    // Double-clicks inside the sentence at `position`: the word there is selected.
    void selectWordAt(int position, const QString& word) {
        QTextCursor cursor(view()->document());
        cursor.setPosition(position);
        testing::doubleClick(view()->viewport(), view()->cursorRect(cursor).center());
        ASSERT_EQ(view()->textCursor().selectedText(), word);
        ASSERT_TRUE(card().pill->isVisible());
    }

    // Right-clicks the selection through the X server, as the user's mouse would, and takes
    // `actionName` from the menu that opens.
    MenuVisit rightClickSelection(const char* actionName) {
        MenuVisit visit;
        QTextCursor cursor(view()->document());
        cursor.setPosition(view()->textCursor().selectionStart() + 1);
        const QPoint at = view()->viewport()->mapToGlobal(view()->cursorRect(cursor).center());
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Once the button is up again, as after a user's click.
            if (!menu || QGuiApplication::mouseButtons() != Qt::NoButton)
                return;
            watch.stop();
            visit.opened = true;
            visit.selection = view()->textCursor().selectedText();
            visit.pillShown = card().pill->isVisible();
            const auto enabled = [menu](const char* name) {
                auto* action = menu->findChild<QAction*>(QString::fromLatin1(name));
                return action && action->isEnabled();
            };
            visit.cutEnabled = enabled("edit-cut");
            visit.copyEnabled = enabled("edit-copy");
            if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(actionName)))
                action->trigger();
            menu->close();
        });
        watch.start(20);
        const auto xdotool = [](const QStringList& arguments) {
            return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
        };
        EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                             QString::number(at.x()), QString::number(at.y())}));
        // Apart from the last click, so that this one is no double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        EXPECT_TRUE(testing::waitUntil([&] { return visit.opened; }));
        testing::drainEvents();
        return visit;
    }
};

TEST_F(OverlayCardPointerTest, ARightClickOnTheSentenceKeepsItsSelectionForTheMenu) {
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panelView().panel()));
    view()->setFocus();
    // Position 8 is inside "pure", and inside "serendipity" once "pure" is cut.
    ASSERT_NO_FATAL_FAILURE(selectWordAt(8, QStringLiteral("pure")));

    const MenuVisit copying = rightClickSelection("edit-copy");
    ASSERT_TRUE(copying.opened);
    EXPECT_EQ(copying.selection, "pure");
    EXPECT_TRUE(copying.pillShown);
    EXPECT_TRUE(copying.copyEnabled);
    EXPECT_TRUE(copying.cutEnabled);
    EXPECT_EQ(QApplication::clipboard()->text(), "pure");
    EXPECT_EQ(view()->textCursor().selectedText(), "pure");
    EXPECT_TRUE(card().pill->isVisible());

    // Away to another window and back: the selection and its pill are still there.
    // Out of the way of the next click: without a window manager it stays on top.
    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 40, 40);
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QApplication::setActiveWindow(&panelView().panel());
    EXPECT_EQ(QApplication::focusWidget(), view());
    EXPECT_EQ(view()->textCursor().selectedText(), "pure");
    EXPECT_TRUE(card().pill->isVisible());

    QApplication::clipboard()->clear();
    const MenuVisit cutting = rightClickSelection("edit-cut");
    EXPECT_TRUE(cutting.cutEnabled);
    EXPECT_EQ(QApplication::clipboard()->text(), "pure");
    EXPECT_EQ(view()->toPlainText(), "It was  serendipity that we met.");

    // Moving on inside the card still ends the sentence's editing.
    ASSERT_NO_FATAL_FAILURE(selectWordAt(8, QStringLiteral("serendipity")));
    card().unitField->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(card().pill->isVisible());
    EXPECT_FALSE(view()->textCursor().hasSelection());
}

} // namespace
} // namespace tarvelo::host
