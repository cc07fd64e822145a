/*
 * Runs the overlay bridge over the real window, from the channel call to the widgets and, for a
 * save, on to the journal and back to the UI end. The fixture's `view` and `scheduler` stay null
 * here, so the tests reach the widgets through `window()`. The window changes as the event loop
 * runs, so its state is awaited with `waitUntil` before it is read.
 */
#include "capture_native/host/overlay/overlay_panel_view.h"
#include "overlay_bridge_fixture.h"
#include "tests/support/widget_events.h"

#include <QApplication>
#include <QLabel>

using namespace tarvelo;
using namespace tarvelo::host;
using tarvelo::testing::waitUntil;

namespace {

class OverlayBridgeWindowTest : public host::testing::OverlayBridgeFixture {
protected:
    OverlayBridgeWindowTest()
        : OverlayBridgeFixture({}, Overlay::Desktop) {}
    // A forced mode installs its palette application-wide, past this test.
    ~OverlayBridgeWindowTest() override { appearance->apply(platform::AppearanceMode::System); }

    // The cast is unchecked and relies on the desktop overlay chosen in the constructor. Call it
    // only after a show call has built the overlay, since `overlay()` is null before that.
    OverlayPanelView& window() {
        return *static_cast<OverlayPanelView*>(bridge->overlay()->view());
    }
};

TEST_F(OverlayBridgeWindowTest, TheRealCardSavesIntoTheJournalAndClosesItself) {
    callNil("triggerCapture");
    callNil("showOverlay", QVariantMap{{"unit", " serendipity "},
                                       {"context", "It was pure serendipity that we met."},
                                       {"brightness", "dark"}});
    ASSERT_NE(bridge->overlay(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return window().panel().isVisible(); }));
    CaptureCard* card = window().card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->unitField->text(), "serendipity");
    // Removes the report that the card was presented, so that `sent` below holds only what the
    // save causes.
    takeUiCalls();

    // In Qt a widget has keyboard focus only inside the active window, so the panel is activated
    // before Return is pressed.
    QApplication::setActiveWindow(&window().panel());
    tarvelo::testing::pressKey(card->unitField, Qt::Key_Return, "\r");
    const QVariantList entries =
        plugin->journal().queue().sync([&] { return plugin->journal().entriesAfter(0); });
    ASSERT_EQ(entries.size(), 1);
    const QVariantMap entry = entries[0].toMap();
    EXPECT_EQ(entry.value("surfaceUnit"), "serendipity");
    EXPECT_EQ(entry.value("contextText"), "It was pure serendipity that we met.");
    // "It was pure " is 12 characters long and the trimmed unit 11, so the span is 12 to 23 with
    // its end exclusive.
    EXPECT_EQ(entry.value("spanStart"), 12);
    EXPECT_EQ(entry.value("spanEnd"), 23);

    // Nothing dismisses the card here: it first shows that it has saved, then hides by itself.
    ASSERT_TRUE(waitUntil([&] { return card->saveButton->titleText() == "●  Saved"; }));
    ASSERT_TRUE(waitUntil([&] { return !window().panel().isVisible(); }));
    const QStringList sent = takeUiCalls();
    ASSERT_EQ(sent.size(), 2) << sent.join('\n').toStdString();
    // The row id is not known beforehand, so this line is compared only up to it. The next check
    // ties the id sent to the UI to the one in the journal.
    EXPECT_TRUE(sent[0].startsWith(R"(onCaptureLifecycle {"clientRowId":")"));
    EXPECT_EQ(sent[1], QStringLiteral(R"(onCaptureSaved {"clientRowId":"%1","seq":1})")
                           .arg(entry.value("clientRowId").toString()));
}

TEST_F(OverlayBridgeWindowTest, TheCardUpTakesTheAppearanceSetMeanwhile) {
    callNil("showOverlay", QVariantMap{{"unit", "serendipity"}, {"brightness", "light"}});
    ASSERT_TRUE(waitUntil([&] { return window().panel().isVisible(); }));
    CaptureCard* card = window().card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->palette(), OverlayPalette::light());

    callNil("setAppearanceMode", QVariantMap{{"mode", "dark"}});
    EXPECT_TRUE(waitUntil([&] { return card->palette() == OverlayPalette::dark(); }));
    // The same pointer shows that the open card was recoloured in place; a rebuilt one could lose
    // what the user has typed.
    EXPECT_EQ(window().card(), card);
    EXPECT_EQ(card->unitField->text(), "serendipity");
}

TEST_F(OverlayBridgeWindowTest, NothingFoundAfterAChangeOfAppearanceTakesTheNewOne) {
    callNil("showOverlay", QVariantMap{{"unit", "serendipity"}, {"brightness", "light"}});
    ASSERT_TRUE(waitUntil([&] { return window().panel().isVisible(); }));
    bridge->overlay()->dismiss();

    callNil("setAppearanceMode", QVariantMap{{"mode", "dark"}});
    // This call carries no brightness, so the "light" of the dismissed card would still apply had
    // the new mode not replaced it.
    callNil("showNothingFound");
    ASSERT_TRUE(waitUntil([&] { return window().panel().isVisible(); }));
    NothingFoundCard* nothing = window().nothingFoundCard();
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->title->palette().color(nothing->title->foregroundRole()),
              OverlayPalette::dark().ink);
}

TEST_F(OverlayBridgeWindowTest, NothingFoundNamesTheCaptureShortcut) {
    callNil("showNothingFound");
    ASSERT_TRUE(waitUntil([&] { return window().panel().isVisible(); }));
    ASSERT_NE(window().nothingFoundCard(), nullptr);
    QStringList texts;
    // Searches all the labels, so the check does not depend on which of them holds the hint.
    for (QLabel* label : window().nothingFoundCard()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Select and copy a word or phrase, then press Alt+E again."))
        << texts.join('|').toStdString();
}

} // namespace
