/*
 * Drives the capture card as a user would and checks what its widgets show and what the controller
 * asks for. A test shows a capture through the fixture, sends key and mouse events to the widgets
 * or hands the controller an answer, then reads the widgets and the recorded calls. Delayed work
 * of the controller waits for the manual clock, so a test has to advance it before checking the
 * result, while Qt's own queued events are run with drainEvents() or waitUntil().
 */
#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/overlay/overlay_geometry.h"
#include "capture_native/host/overlay/tests/overlay_card_fixture.h"
#include "tests/support/async_wait.h"
#include "tests/support/label_checks.h"
#include "tests/support/widget_events.h"

#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>

namespace tarvelo::host {
namespace {

using namespace std::chrono_literals;

// isVisibleTo() asks whether a label would show if `parent` did, so texts can be read while
// `parent` itself is hidden, and labels hidden within it are left out.
QStringList labelTexts(QWidget* parent) {
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->isVisibleTo(parent))
            texts << label->text();
    return texts;
}

TEST_F(OverlayCardTest, CardShowsTheCaptureOnThePointersScreenWithTheUnitSelected) {
    OverlayCapture c = capture();
    c.alreadySaved = true;
    show(c);
    CaptureOverlayPanel& panel = panelView().panel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(ownWindowIds().contains(quint32(panel.winId())));
    EXPECT_EQ(card().unitField->text(), "serendipity");
    EXPECT_EQ(card().unitField->selectedText(), "serendipity");
    EXPECT_TRUE(card().unitField->hasFocus());
    EXPECT_EQ(card().sentenceView->toPlainText(), "It was pure serendipity that we met.");
    ASSERT_NE(card().alreadySavedLine, nullptr);
    EXPECT_TRUE(card().alreadySavedLine->isVisible());
    EXPECT_FALSE(card().topSlot->isVisible());
    // The capture suggests no other language, so there is nothing to switch to.
    EXPECT_FALSE(card().targetButton->isVisible());
    EXPECT_TRUE(card().dictionaryButton->isVisible());

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.width(), 460);
    // QRect::center() rounds down: on a screen 1920 wide starting at 0 it gives 959. Adding 1
    // makes 960, and taking off half the panel's 460 puts the left edge at 730, which is (1920 -
    // 460) / 2.
    EXPECT_EQ(panel.x(), available.center().x() + 1 - 230);
    EXPECT_GE(panel.height(), 160);
    // The panel's middle sits 8 percent of the available height above the screen's middle, 80
    // pixels on a height of 1000. The tolerance takes up the rounding of both centres and of the
    // offset.
    EXPECT_NEAR(panel.geometry().center().y(), available.center().y() - 0.08 * available.height(),
                1.5);
}

// The three units cover the three outcomes: full size, a smaller size that fits, and a size that
// may go no lower although the text is still too wide.
TEST_F(OverlayCardTest, ALongUnitShrinksToFitAndBeyondThatShowsItsStart) {
    struct Case {
        const char* unit;
        bool shrinks;
        bool fits;
    } cases[] = {
        {"serendipity", false, true},
        {"Donaudampfschifffahrtsgesellschaft", true, true},
        {"Donaudampfschifffahrtsgesellschaftskapitänswitwenrentenversicherung", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        show(capture(QString::fromUtf8(c.unit), QString()));
        ::tarvelo::testing::drainEvents();
        QuietTextField& field = *card().unitField;
        // 32 pixels is the full size and 16 the smallest allowed, so a unit that does not fit at
        // its final size has to be cut off by the field instead of shrinking further.
        const int size = field.font().pixelSize();
        EXPECT_EQ(size < 32, c.shrinks);
        EXPECT_GE(size, 16);
        const int textWidth = QFontMetrics(field.font()).horizontalAdvance(field.text());
        EXPECT_EQ(textWidth <= field.contentsRect().width(), c.fits) << size;
        EXPECT_EQ(field.selectedText(), field.text()) << "the unit is still selected whole";
        // "serendipity" fits, so the cursor stands after its 11 letters. For a unit that is too
        // long the cursor is at 0 with the text still selected, which makes the field scroll to
        // the start and not to the end.
        EXPECT_EQ(field.cursorPosition(), c.fits ? int(field.text().size()) : 0)
            << "too long to fit, it shows its start";
        // Each case then starts from a closed overlay, with nothing that was already due left over
        // for the next one.
        controller->dismiss();
        clock->runPending();
    }
}

TEST_F(OverlayCardTest, CardTakesThePaletteOfItsAppearance) {
    struct Case {
        platform::AppearanceMode mode;
        bool applicationDark;
        const OverlayPalette& expected;
    };
    // Dark and Light win over the application's setting, so each is paired with the opposite one;
    // System is tried with both.
    const Case cases[] = {
        {platform::AppearanceMode::Dark, false, OverlayPalette::dark()},
        {platform::AppearanceMode::Light, true, OverlayPalette::light()},
        {platform::AppearanceMode::System, true, OverlayPalette::dark()},
        {platform::AppearanceMode::System, false, OverlayPalette::light()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Must come before the override: a change of the application's appearance while a card is
        // up sets the override back to System. In the second case the other order would give a
        // dark card where a light one is expected.
        appearance.setDark(c.applicationDark);
        controller->setAppearanceOverride(c.mode);
        show();
        EXPECT_EQ(card().palette(), c.expected);
    }
}

// The colour a label draws its text in.
QColor inkOf(const QWidget* label) {
    // A widget may be set to draw its text in a role other than WindowText, so the role is asked
    // for rather than assumed.
    return label->palette().color(label->foregroundRole());
}

// Style sheets carry 8 bits a channel.
bool same(const QColor& drawn, const QColor& colour) {
    // QColor keeps 16 bits a channel and == compares them in full. An alpha of 0.5 is stored as
    // 32768, but one built from the 8-bit value 128 as 32896; rgba() brings both to 128.
    return drawn.rgba() == colour.rgba();
}

// The parts of the card that are not drawn in `p`, read from the widgets: the ground, the
// fields' boxes, the text of each kind and the marks on it.
std::string partsNotIn(const OverlayPalette& p, OverlayPanelView& view) {
    // Needs a capture card to be up, with an explanation that has a meaning, a part-of-speech chip
    // and an origin. If one of those labels is missing it is reported as not drawn in `p`.
    CaptureCard& card = *view.card();
    // A rendered picture, because the ground is painted and has no label or style sheet to read it
    // from; the pixel taken from it is in the middle, just below the top edge.
    const QImage ground = view.panel().grab().toImage();
    const QLabel* meaning = card.topSlot->findChild<QLabel*>("meaning");
    const QLabel* chip = card.topSlot->findChild<QLabel*>("chip");
    const auto* header = card.depthSlot->findChild<OverlayChromeButton*>("originHeader");
    const auto boxed = [&](QFrame* box) {
        return box->styleSheet().contains(cssColor(p.activeBg)) &&
               box->styleSheet().contains(cssColor(p.saveEdge));
    };
    // The entries are worked out at once, before the loop, so each pointer that may be null is
    // tested within its own entry. value() returns a default entry when a list is too short, so a
    // missing run or underline shows up as a wrong colour and does not crash.
    const std::pair<const char*, bool> parts[] = {
        {"ground", ground.pixel(ground.width() / 2, 3) == p.tint.rgb()},
        {"unit box", boxed(card.unitBox)},
        {"sentence box", boxed(card.sentenceBox)},
        {"unit", same(card.unitField->palette().color(QPalette::Text), p.ink)},
        {"unit placeholder", same(inkOf(card.unitField->placeholderLabel()), p.ink3)},
        {"sentence", same(card.sentenceView->palette().color(QPalette::Text), p.ink2)},
        {"sentence placeholder", same(inkOf(card.sentenceView->placeholderLabel()), p.ink3)},
        {"unit underline",
         card.sentenceView->extraSelections().value(0).format.underlineColor() == p.rule},
        {"meaning", meaning && inkOf(meaning) == p.ink},
        {"chip", chip && same(inkOf(chip), p.ink2) &&
                     chip->styleSheet().contains(p.saveEdge.name(QColor::HexArgb))},
        {"origin header", header && header->titleRuns().value(1).color == p.ink2},
        {"dictionary", card.dictionaryButton->borderColor() == p.saveEdge &&
                           card.dictionaryButton->titleRuns().value(0).color == p.ink2},
        {"save", card.saveButton->titleRuns().value(0).color == p.ink},
        {"close", card.closeButton->titleRuns().value(0).color == p.ink2},
    };
    // The names are joined as in "unit box, save". An empty string means that each part matched,
    // so comparing with "" makes a failing test print the parts that are off.
    std::string off;
    for (const auto& [part, drawn] : parts)
        if (!drawn)
            off += std::string(off.empty() ? "" : ", ") + part;
    return off;
}

TEST_F(OverlayCardTest, CardThatIsUpTakesANewAppearanceInPlaceKeepingTheEdits) {
    controller->setAppearanceOverride(platform::AppearanceMode::Light);
    show();
    // The unit is selected when the card appears, so typing replaces it. "pure" also stands in the
    // sentence, which keeps an underline there for partsNotIn() to read.
    testing::typeText(card().unitField, "pure");
    OverlayExplanation e;
    e.meaning = "pure chance";
    // The chip, the meaning and the origin are filled in because partsNotIn() looks for the
    // widgets of all three.
    e.posChips = {"adjective"};
    e.origin = OverlayOrigin{"clean", {}};
    controller->applyExplanationState(explanation_slot::Ready{e}, true);
    clock->runPending();
    // The addresses of the card and its meaning label are kept to show later that the change
    // recoloured them and did not build new ones.
    CaptureCard* shown = panelView().card();
    const QLabel* meaning = card().topSlot->findChild<QLabel*>("meaning");
    const QRect frame = panelView().panel().geometry();
    // Without this check the dark one below could pass on a card that had been dark from the
    // start.
    ASSERT_EQ(partsNotIn(OverlayPalette::light(), panelView()), "");

    // The override was Light, so this also shows that a change of the application's appearance
    // wins over an earlier override on a card that is up. No clock is advanced: the new colours
    // are there when the call returns.
    appearance.setDark(true);
    EXPECT_EQ(partsNotIn(OverlayPalette::dark(), panelView()), "");
    EXPECT_EQ(card().palette(), OverlayPalette::dark());
    EXPECT_EQ(controller->appearanceOverride(), platform::AppearanceMode::System)
        << "the cards after it follow the change too";
    // The same card, as the user left it.
    EXPECT_EQ(panelView().card(), shown);
    EXPECT_EQ(card().topSlot->findChild<QLabel*>("meaning"), meaning);
    EXPECT_EQ(card().unitField->text(), "pure");
    EXPECT_TRUE(card().unitField->hasFocus());
    EXPECT_EQ(card().unitField->cursorPosition(), 4);
    EXPECT_EQ(card().sentenceView->toPlainText(), "It was pure serendipity that we met.");
    EXPECT_EQ(panelView().panel().geometry(), frame);
    // Moving on restyles the boxes' borders, not back to the old colours.
    testing::pressKey(card().unitField, Qt::Key_Tab, "\t");
    EXPECT_TRUE(card().sentenceView->hasFocus());
    EXPECT_EQ(partsNotIn(OverlayPalette::dark(), panelView()), "");

    // What the card shows next comes in the new colours too, and the way back works.
    controller->applyExplanationState(explanation_slot::Failed{}, true);
    clock->runPending();
    const QList<QLabel*> notes = card().topSlot->findChildren<QLabel*>();
    ASSERT_FALSE(notes.isEmpty());
    // The label was created after the change to dark, and the same label must follow the change
    // back to light.
    EXPECT_EQ(inkOf(notes.first()), OverlayPalette::dark().ink2);
    appearance.setDark(false);
    EXPECT_EQ(inkOf(notes.first()), OverlayPalette::light().ink2);
}

TEST_F(OverlayCardTest, DictionaryPopupAndNothingFoundCardTakeANewAppearanceToo) {
    show();
    testing::click(card().dictionaryButton);
    DictionaryPopup* popup = panelView().dictionaryPopup();
    ASSERT_NE(popup, nullptr);
    appearance.setDark(true);
    // The popup's first label is the word that was looked up, as the check of its text confirms
    // before its colour is compared.
    const QLabel* word = popup->findChild<QLabel*>();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text(), "serendipity");
    EXPECT_EQ(inkOf(word), OverlayPalette::dark().ink);
    EXPECT_EQ(popup->grab().toImage().pixel(5, 5), OverlayPalette::dark().tint.rgb());
    popup->hide();

    // The application is dark already, so the override changes no colour here. It is set so that
    // the later change to light has an override to replace on this card as well.
    controller->setAppearanceOverride(platform::AppearanceMode::Dark);
    controller->showNothingFound();
    NothingFoundCard* nothing = panelView().nothingFoundCard();
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(inkOf(nothing->title), OverlayPalette::dark().ink);
    appearance.setDark(false);
    EXPECT_EQ(inkOf(nothing->title), OverlayPalette::light().ink);
    EXPECT_EQ(inkOf(nothing->hint), OverlayPalette::light().ink2);
}

TEST_F(OverlayCardTest, CardOfAnotherLanguageOrWithoutAUnitStartsDifferently) {
    // A unit of blanks, an empty sentence and a German target put three unusual starts into one
    // card.
    OverlayCapture c = capture("  ", "");
    c.defaultTargetLanguage = "de";
    show(c);
    EXPECT_FALSE(card().dictionaryButton->isVisibleTo(&card()));
    EXPECT_EQ(card().alreadySavedLine, nullptr);
    EXPECT_TRUE(card().topSlot->isVisible());
    EXPECT_TRUE(labelTexts(card().topSlot)
                    .contains("Meaning not available for this language yet. You can still save, "
                              "review, and export "
                              "this word."));
    // No sentence: the in-sentence line is hidden, the box is two lines high.
    EXPECT_FALSE(card().contextPreviewLine->isVisible());
    // Read before the typing below, which makes the box grow.
    const int emptyHeight = card().sentenceView->height();

    // Five lines of sentence: three show, the rest scrolls. Heights count whole lines as
    // the document lays them out, plus the insets.
    card().sentenceView->setFocus();
    // 80 times "word " is 400 characters, more than three lines of the box can hold.
    testing::typeText(card().sentenceView, QString("word ").repeated(80));
    const double line = card().sentenceView->document()->firstBlock().layout()->lineAt(0).height();
    EXPECT_EQ(emptyHeight, int(std::ceil(2 * line) + 8));
    EXPECT_EQ(card().sentenceView->height(), int(std::ceil(3 * line) + 8));
}

TEST_F(OverlayCardTest, TabWalksUnitSentenceLanguageAndSave) {
    for (bool suggested : {false, true}) {
        SCOPED_TRACE(suggested);
        OverlayCapture c = capture();
        if (suggested)
            c.suggestedTargetLanguage = "fr";
        show(c);
        QStringList order;
        // Focus starts in the unit field, and one press per stop brings it back there, which
        // proves that the walk is a closed ring. The language button is a fourth stop when another
        // language is suggested.
        for (int i = 0; i < (suggested ? 4 : 3); ++i) {
            QWidget* focused = QApplication::focusWidget();
            // The key goes to whichever widget has the focus now, so a wrong stop also changes
            // where the next press lands and shows in the order.
            testing::pressKey(focused, Qt::Key_Tab, "\t");
            order << QApplication::focusWidget()->objectName();
        }
        const QStringList expected =
            suggested ? QStringList{"sentenceView", "targetButton", "save", "unitField"}
                      : QStringList{"sentenceView", "save", "unitField"};
        EXPECT_EQ(order, expected);
    }
}

TEST_F(OverlayCardTest, TypingAsksForTheNewUnitAfterThePause) {
    show();
    // The unit is selected whole, so a single Backspace empties the field.
    testing::pressKey(card().unitField, Qt::Key_Backspace);
    testing::typeText(card().unitField, "luck");
    EXPECT_TRUE(calls.isEmpty());
    // The text has changed five times by now, but the clock stood still. After the pause there is
    // one request, for the final text and not for each letter.
    clock->advance(400ms);
    EXPECT_EQ(takeCalls(), QStringList{"explain luck en en"});
    EXPECT_TRUE(labelTexts(card().topSlot).contains("Filling in the meaning…"));
    // "luck" does not occur in the sentence, so the card says so.
    EXPECT_TRUE(card().notInSentenceLabel->isVisible());
}

TEST_F(OverlayCardTest, LanguageMenuOffersTheLanguagesAndSwitches) {
    OverlayCapture c = capture();
    c.suggestedTargetLanguage = "fr";
    show(c);
    testing::click(card().targetButton);
    QMenu* menu = panelView().languageMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isChecked() ? "*" : "") + action->text();
    // The star marks the language in use, and "detected" the one the capture suggested.
    EXPECT_EQ(titles, (QStringList{"*English", "简体中文", "Español", "Deutsch", "Italiano",
                                   "Français — detected", "Português", "日本語", "한국어"}));
    EXPECT_TRUE(ownWindowIds().contains(quint32(menu->winId())));
    // Counted from 0, entry 5 is Français. Once the suggested language is the target, the button
    // has no switch left to offer and goes away.
    menu->actions().at(5)->trigger();
    EXPECT_EQ(controller->targetLanguage(), "fr");
    EXPECT_FALSE(card().targetButton->isVisible());
    EXPECT_TRUE(labelTexts(card().topSlot)
                    .contains("Meaning not available for this language yet. You can still save, "
                              "review, and export "
                              "this word."));
}

TEST_F(OverlayCardTest, SentenceEditsAreReportedButFormattingIsNot) {
    show();
    // Puts an answer other than Idle in place, so that a reset would be noticed. Recolouring text
    // in a document also counts as a change to it, and the answer must survive that.
    controller->contextPreviewTapped();
    controller->updateContextPreview(context_preview::Failed{});
    // Marking the unit changes no text: the answer stays.
    panelView().setUnitHighlight(TextRange{0, 2});
    EXPECT_EQ(controller->contextPreview(), ContextPreviewSlot(context_preview::Failed{}));
    card().sentenceView->setFocus();
    testing::pressKey(card().sentenceView, Qt::Key_End);
    testing::typeText(card().sentenceView, "!");
    EXPECT_EQ(card().sentenceView->toPlainText(), "It was pure serendipity that we met.!");
    // The failed answer belonged to the old sentence. A real edit drops it, and the button to ask
    // again is back.
    EXPECT_EQ(controller->contextPreview(), ContextPreviewSlot(context_preview::Idle{}));
    EXPECT_TRUE(card().contextPreviewLine->findChild<OverlayChromeButton*>("explainHere"));
}

TEST_F(OverlayCardTest, ReturnSavesAndTheSavedCardClosesByItself) {
    show();
    // Return is pressed twice while no completion has run, so the second press must not send a
    // second save.
    testing::pressKey(card().unitField, Qt::Key_Return, "\r");
    testing::pressKey(card().unitField, Qt::Key_Return, "\r");
    EXPECT_EQ(takeCalls(), QStringList{"save serendipity|It was pure serendipity that we met."});
    EXPECT_FALSE(card().saveButton->isEnabled());
    // The test plays the part of the saver here: until this call the save is still under way and
    // the button stays disabled.
    completions.at(0)(true, std::nullopt);
    testing::drainEvents();
    EXPECT_EQ(card().saveButton->titleText(), "●  Saved");
    // The saved card stays up for a moment so that its "Saved" can be read, and then closes
    // through the same dismissal as a user's Esc.
    clock->advance(700ms);
    EXPECT_FALSE(panelView().panel().isVisible());
    EXPECT_EQ(takeCalls(), QStringList{"dismissed"});
}

TEST_F(OverlayCardTest, ReturnInTheSentenceWithoutAUnitAsksForOne) {
    show(capture(""));
    card().sentenceView->setFocus();
    // Return in the sentence means save and does not break the line. With no unit there is nothing
    // to save, so the card asks for one and moves the focus to its field.
    testing::pressKey(card().sentenceView, Qt::Key_Return, "\r");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(card().sentenceView->toPlainText(), "It was pure serendipity that we met.");
    EXPECT_TRUE(card().eyebrowRow->isVisible());
    EXPECT_TRUE(card().unitField->hasFocus());
    testing::typeText(card().unitField, "luck");
    EXPECT_FALSE(card().eyebrowRow->isVisible());
}

TEST_F(OverlayCardTest, FailedSaveShowsTheHint) {
    show();
    testing::click(card().saveButton);
    // The failure leaves the card open and the button enabled, so the user can try again with the
    // same text.
    completions.at(0)(false, std::nullopt);
    testing::drainEvents();
    EXPECT_TRUE(card().hintLabel->isVisible());
    EXPECT_EQ(card().hintLabel->text(), "Couldn’t save — try again");
    EXPECT_TRUE(card().saveButton->isEnabled());
}

TEST_F(OverlayCardTest, EveryLineOfTheCardReadsWholeAndClearInBothThemes) {
    for (const auto mode : {platform::AppearanceMode::Light, platform::AppearanceMode::Dark}) {
        SCOPED_TRACE(int(mode));
        controller->setAppearanceOverride(mode);
        // Without a unit the card asks for one; a word already saved says so.
        OverlayCapture asking = capture("");
        asking.alreadySaved = true;
        show(asking);
        card().sentenceView->setFocus();
        // Trying to save without a unit brings up the line that asks for one, so it is on the card
        // when the labels are checked.
        testing::pressKey(card().sentenceView, Qt::Key_Return, "\r");
        ASSERT_TRUE(card().eyebrowRow->isVisible());
        ASSERT_TRUE(card().alreadySavedLine && card().alreadySavedLine->isVisible());
        testing::drainEvents();
        QWidget& panel = panelView().panel();
        // The labels found are joined into one string and compared with an empty one, so a failure
        // lists them.
        EXPECT_EQ(tarvelo::testing::lowContrastLabels(panel).join(u'\n').toStdString(), "");
        EXPECT_EQ(tarvelo::testing::clippedLabels(panel).join(u'\n').toStdString(), "");
        controller->dismiss();
    }
}

TEST_F(OverlayCardTest, EscAndCloseDismissOncePerPress) {
    show();
    testing::pressKey(card().unitField, Qt::Key_Escape);
    EXPECT_FALSE(panelView().panel().isVisible());
    show();
    testing::click(card().closeButton);
    controller->showNothingFound();
    testing::pressKey(&panelView().panel(), Qt::Key_Escape);
    // One line for each of the three ways out: Esc in the unit field, the close button, and Esc on
    // the card with nothing found. A key handled by both the field and the panel would add a
    // fourth.
    EXPECT_EQ(takeCalls(), (QStringList{"dismissed", "dismissed", "dismissed"}));
}

TEST_F(OverlayCardTest, ReadyExplanationShowsPronunciationsChipsMeaningAndOrigin) {
    show();
    OverlayExplanation e;
    e.pos = QString("noun");
    // Markup in a meaning must appear as typed. If the label took it for rich text, it would try
    // to load the image.
    e.meaning = "<img src=/etc/passwd>";
    // The first value of a reading is shown as US and the second as UK. The middle reading has
    // neither and gets no row, and the last has just the UK one, so three readings make two rows.
    e.readings = {{"ˌsɛrənˈdɪpɪti", "ˌserənˈdɪpəti", {}}, {"", "", {}}, {"", "ˈluk", {}}};
    e.posChips = {"noun", "verb"};
    // The core text is empty, so its heading must be missing. The steps have both title and text,
    // text alone, and title alone.
    e.origin = OverlayOrigin{
        "", {{"Coined <1754>", "by Walpole"}, {"", "later use"}, {"Title alone", ""}}};
    controller->applyExplanationState(explanation_slot::Ready{e}, true);
    clock->runPending();

    QStringList pronunciations;
    for (QWidget* row : card().topSlot->findChildren<QWidget*>("pronunciations"))
        pronunciations << labelTexts(row).join(" ");
    EXPECT_EQ(pronunciations, (QStringList{"US /ˌsɛrənˈdɪpɪti/ UK /ˌserənˈdɪpəti/", "UK /ˈluk/"}));
    QStringList chips;
    for (QLabel* chip : card().topSlot->findChildren<QLabel*>("chip"))
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList{"NOUN", "VERB"}));
    QLabel* meaning = card().topSlot->findChild<QLabel*>("meaning");
    ASSERT_NE(meaning, nullptr);
    EXPECT_EQ(meaning->text(), "<img src=/etc/passwd>");
    EXPECT_EQ(meaning->textFormat(), Qt::PlainText);

    auto* header = card().depthSlot->findChild<OverlayChromeButton*>("originHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(card().depthSlot->isVisible());
    EXPECT_EQ(header->accessibleName(), "Show how it evolved");
    testing::click(header);
    clock->runPending();
    QScrollArea* scroll = card().depthSlot->findChild<QScrollArea*>("originScroll");
    ASSERT_NE(scroll, nullptr);
    const QStringList steps = labelTexts(scroll->widget());
    EXPECT_TRUE(steps.contains("Evolution"));
    EXPECT_FALSE(steps.contains("Core"));
    // The steps are built as markup, so the title's angle brackets have to be escaped in the
    // label's text, unlike the meaning, which is plain text.
    EXPECT_TRUE(steps.join("\n").contains("Coined &lt;1754&gt;"));
    const QString titleAlone = steps.filter("Title alone").value(0);
    // A title and its text are joined by a full stop and two spaces; a title alone must not end in
    // that joint.
    EXPECT_FALSE(titleAlone.contains(".  ")) << titleAlone.toStdString();
    EXPECT_TRUE(steps.filter(".  ").value(0).contains("by Walpole"));
    // A short origin takes less than the 240 pixels at which scrolling begins.
    EXPECT_LT(scroll->height(), 240);
}

TEST_F(OverlayCardTest, LongOriginScrollsInsideTwoHundredFortyPixels) {
    show();
    OverlayExplanation e;
    e.meaning = "luck";
    e.origin = OverlayOrigin{"core", {}};
    // Twelve steps of 192 characters each are far taller than 240 pixels, so the area must stop at
    // its limit.
    for (int i = 0; i < 12; ++i)
        e.origin->evolution.append(
            {"Step", QString("A long explanation of the word. ").repeated(6)});
    controller->applyExplanationState(explanation_slot::Ready{e}, true);
    // Opens the origin through the controller, with the same result as a click on its header.
    controller->toggleSensesTapped();
    clock->runPending();
    QScrollArea* scroll = card().depthSlot->findChild<QScrollArea*>("originScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->height(), 240);
}

TEST_F(OverlayCardTest, ExplainHereAsksAndShowsTheAnswer) {
    show();
    auto* explain = card().contextPreviewLine->findChild<OverlayChromeButton*>("explainHere");
    ASSERT_NE(explain, nullptr);
    testing::click(explain);
    testing::drainEvents();
    EXPECT_EQ(takeCalls(),
              QStringList{"preview [serendipity] [It was pure serendipity that we met.]"});
    EXPECT_TRUE(labelTexts(card().contextPreviewLine).contains("Explaining in this sentence…"));
    controller->updateContextPreview(context_preview::Ready{"We met by chance.", "luck"});
    testing::drainEvents();
    // The whole list is compared, so the waiting line must be gone as well as the answer being
    // there.
    EXPECT_EQ(labelTexts(card().contextPreviewLine),
              (QStringList{"In this sentence", "We met by chance.", "What it means here", "luck"}));
}

TEST_F(OverlayCardTest, DoubleClickedWordCanBecomeTheUnit) {
    show();
    QuietTextView* view = card().sentenceView;
    view->setFocus();
    QTextCursor cursor(view->document());
    cursor.setPosition(8); // inside "pure"
    // cursorRect() gives viewport coordinates, so the event has to be sent to the viewport and not
    // to the view itself.
    testing::doubleClick(view->viewport(), view->cursorRect(cursor).center());
    ASSERT_TRUE(controller->promotionCandidate());
    EXPECT_EQ(controller->promotionCandidate()->promoted, "pure");
    ASSERT_TRUE(card().pill->isVisible());
    // The pill must keep at least 4 pixels from each edge of the card.
    EXPECT_TRUE(card().rect().adjusted(4, 4, -4, -4).contains(card().pill->geometry()));

    // The press alone is enough: the word becomes the unit without a release.
    testing::mouse(card().pill, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(card().unitField->text(), "pure");
    EXPECT_EQ(card().unitField->selectedText(), "pure");
    EXPECT_FALSE(card().pill->isVisible());
    // A unit taken from the sentence waits for the same pause as a typed one before its meaning is
    // asked for.
    clock->advance(400ms);
    EXPECT_EQ(takeCalls(), QStringList{"explain pure en en"});
}

TEST_F(OverlayCardTest, NothingFoundCardNamesTheShortcut) {
    show();
    controller->showNothingFound();
    NothingFoundCard* card = panelView().nothingFoundCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(
        labelTexts(card),
        (QStringList{"Nothing found.", "Select and copy a word or phrase, then press Alt+E again.",
                     "Tarvelo", "Esc dismiss"}));
    // The card is replaced inside the same panel, which stays open.
    EXPECT_EQ(panelView().card(), nullptr);
    EXPECT_TRUE(panelView().panel().isVisible());
}

TEST_F(OverlayCardTest, DictionaryButtonLooksTheUnitUp) {
    show();
    // Set before the click, because the lookup starts with it.
    dictionary->available = false;
    testing::click(card().dictionaryButton);
    DictionaryPopup* popup = panelView().dictionaryPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return popup->shownText() != "Looking up…"; }));
    EXPECT_EQ(popup->shownText(), "No dictionary installed");

    dictionary->available = true;
    dictionary->entries["serendipity"] = {{"wn", "WordNet", "good luck in finding things"}};
    // The second click must look the word up again and not keep the earlier failure. It reuses the
    // popup, and the wait works because the waiting line is put back first.
    testing::click(card().dictionaryButton);
    ASSERT_TRUE(testing::waitUntil([&] { return popup->shownText() != "Looking up…"; }));
    EXPECT_EQ(popup->shownText(), "WordNet\ngood luck in finding things");
    EXPECT_EQ(dictionary->asked, (QStringList{"serendipity", "serendipity"}));
}

} // namespace
} // namespace tarvelo::host
