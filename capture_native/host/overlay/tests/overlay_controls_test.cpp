/*
 * Exercises the card's controls as live Qt objects: the text colour chosen for a fill, the save
 * button's title and border, the placeholders and keys of the text inputs, and the pill's mouse
 * handling. Every test builds its own widgets, so no state passes between them. The tests that
 * move focus first show their window and make it the active one, since a Qt widget has keyboard
 * focus only inside the active window.
 */
#include "capture_native/host/overlay/overlay_chrome_button.h"
#include "capture_native/host/overlay/quiet_text_field.h"
#include "capture_native/host/overlay/quiet_text_view.h"
#include "tests/support/widget_events.h"

#include <gtest/gtest.h>

namespace tarvelo::host {
namespace {

TEST(OverlayControlsTest, ContrastingTextColour) {
    struct Case {
        QColor fill;
        QColor expected;
    };
    // QColor compares stored components exactly, so a visually similar dark colour would not pass.
    // The 0.55 grey still expects white, which puts the switch to dark text at some lighter fill.
    const QColor nearBlack = QColor::fromRgbF(0.1f, 0.08f, 0.07f, 1.0f);
    const Case cases[] = {
        {Qt::white, nearBlack},
        {Qt::black, Qt::white},
        {QColor::fromRgbF(0.55f, 0.55f, 0.55f), Qt::white},
        {OverlayPalette::dark().accent, nearBlack},
        {OverlayPalette::light().accent, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill.name().toStdString());
        EXPECT_EQ(contrastingTextColor(c.fill), c.expected);
    }
}

TEST(OverlayControlsTest, SaveButtonTitlesFollowItsState) {
    OverlaySaveButton button;
    button.restyle();
    EXPECT_TRUE(button.titleRuns().isEmpty()); // no palette yet: nothing changes

    const OverlayPalette& p = OverlayPalette::light();
    button.applyPalette(p);
    EXPECT_EQ(button.titleText(), "Save   ⏎");
    EXPECT_EQ(button.titleRuns()[0].color, p.ink);
    EXPECT_EQ(button.borderColor(), p.saveEdge);

    // Disabling dims both title runs and swaps the border; the title text is not involved.
    button.setButtonEnabled(false);
    EXPECT_EQ(button.titleRuns()[0].color, p.ink3);
    EXPECT_EQ(button.titleRuns()[1].color, p.ink3);
    EXPECT_EQ(button.borderColor(), p.divider);

    // Saved outranks disabled for the first run, which keeps the accent, while the second run
    // still dims to ink3.
    button.setSaved(true);
    button.setButtonEnabled(false);
    EXPECT_EQ(button.titleText(), "●  Saved");
    EXPECT_EQ(button.titleRuns()[0].color, p.accent);
    EXPECT_EQ(button.titleRuns()[1].color, p.ink3);
    EXPECT_EQ((std::pair(button.hPad(), button.vPad())), std::pair(14.0, 7.0));
}

TEST(OverlayControlsTest, PlaceholdersHideWhileFocusedAndLetClicksThrough) {
    QWidget window;
    auto* field = new QuietTextField(&window);
    field->setGeometry(0, 0, 280, 30);
    auto* view = new QuietTextView(&window);
    view->move(0, 60);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);

    // The field must be unfocused here, or its placeholder would be hidden for the later
    // visibility check.
    view->setFocus();
    field->setCenteredPlaceholder("Set the word", QFont());
    // A second call has to reuse the existing label; a new one would leave two QLabel children
    // stacked in the field.
    field->setCenteredPlaceholder("Set the word or phrase…", QFont());
    EXPECT_EQ(field->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(field->placeholderLabel()->text(), "Set the word or phrase…");
    EXPECT_EQ(field->accessibleDescription(), "Set the word or phrase…");
    EXPECT_TRUE(field->placeholderLabel()->isVisible());
    EXPECT_TRUE(field->placeholderLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));

    field->setFocus();
    EXPECT_TRUE(field->focusedNow());
    EXPECT_FALSE(field->placeholderLabel()->isVisible());
    view->setFocus();
    EXPECT_TRUE(field->placeholderLabel()->isVisible());

    // Set while the view has focus, so the text stays hidden until focus moves to the field.
    view->setPlaceholder("Add a sentence — optional");
    EXPECT_FALSE(view->placeholderLabel()->isVisible());
    field->setFocus();
    EXPECT_TRUE(view->placeholderLabel()->isVisible());
    // An empty text removes the label altogether and clears the accessible description with it.
    field->setCenteredPlaceholder("", QFont());
    EXPECT_EQ(field->placeholderLabel(), nullptr);
    EXPECT_TRUE(field->accessibleDescription().isEmpty());
}

TEST(OverlayControlsTest, SentenceViewReportsReturnAndMovesFocusOnTab) {
    QWidget window;
    auto* view = new QuietTextView(&window);
    // Created after the view, so it follows the view in Qt's default tab order.
    auto* next = new QuietTextField(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    int returns = 0;
    QObject::connect(view, &QuietTextView::returnPressed, [&] { ++returns; });
    testing::typeText(view, "ab");
    testing::pressKey(view, Qt::Key_Return, "\r");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(view->toPlainText(), "ab");
    testing::pressKey(view, Qt::Key_Tab, "\t");
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(view->toPlainText(), "ab");
}

TEST(OverlayControlsTest, PillActsOnThePressAndOnlyWhenEnabled) {
    PillButton pill;
    pill.setText("set as word");
    // The pill is never laid out, so it takes its size by hand to make the point 5,5 fall inside
    // it.
    pill.resize(pill.sizeHint());
    int presses = 0;
    QObject::connect(&pill, &QAbstractButton::clicked, [&] { ++presses; });
    testing::mouse(&pill, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(presses, 1);
    // QAbstractButton normally emits clicked on release; here the press has already counted, and a
    // release far outside must neither add to it nor undo it.
    testing::mouse(&pill, QEvent::MouseButtonRelease, {500, 500});
    EXPECT_EQ(presses, 1);
    pill.setEnabled(false);
    testing::click(&pill);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace tarvelo::host
