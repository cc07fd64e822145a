/*
 * Drives the detail page of one word through real widget clicks and key presses, then checks both
 * the text each sentence card shows and the requests that reached the test backend. One fixture
 * seeds an account and signs in with its token; the other stays signed out and fills a local
 * journal instead. A test starts the app, opens the word list, opens a word from it and then acts
 * on the returned page. Saves, explanations and removals finish after the click, so tests wait for
 * a visible result or a recorded request before checking further.
 */
#include "tarvelo/src/word_book/meter.h"
#include "tarvelo/src/word_book/tests/word_pages_fixture.h"
#include "tarvelo_app_core/src/design/origin_block.h"

using namespace tarvelo::word_book;
using namespace tarvelo::word_book::testing;

namespace {

// In milliseconds, to match currentMSecsSinceEpoch(): 24 × 3,600 × 1,000.
constexpr qint64 kDay = 86'400'000;

// "owl" has a sentence with both meanings and two without; its explanation has a reading
// without pronunciations and no summary. "red fox" has no sentence.
std::string accountSeed() {
    // One clock reading serves all the dates below, so their distances from each other are exact.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The token has to match the one openOwl() signs in with. The words stay empty here because
    // their dates depend on the clock and can't be written into a literal.
    Json seed = Json::parse(R"({
      "explanations": {"owl": {"summary": "", "origin": {"core": "Old English ūle"},
        "readings": [{"ipaUs": "aʊl", "ipaUk": "", "senses": [{"pos": "noun",
                       "gloss": "a bird of prey that hunts at night"}]},
                     {"ipaUs": "", "ipaUk": "", "senses": [{"gloss": "a wise person"}]}]}},
      "accounts": [{"id": "u1", "email": "reader@example.test", "token": "t1", "words": []}]})");
    // Spans count from zero and leave out the end: in "An owl hooted." the word takes positions 3,
    // 4 and 5, so the span is 3 to 6. The third sentence has no span at all. The due date is one
    // second short of three days and the page must still say "in 3 days", so a label that dropped
    // the fraction would say 2 and fail.
    seed["accounts"][0]["words"] = Json::array({
        {{"id", "w-owl"},
         {"surface_unit", "owl"},
         {"pos", "noun"},
         {"target_language", "en"},
         {"created_at", now - 2 * kDay},
         {"fsrs",
          {{"stability", 12.0},
           {"difficulty", 5.0},
           {"due_at", now + 3 * kDay - 1000},
           {"state", "review"},
           {"reps", 3},
           {"lapses", 0}}},
         {"contexts", Json::array({{{"id", "c1"},
                                    {"text", "An owl hooted."},
                                    {"span_start", 3},
                                    {"span_end", 6},
                                    {"sentence_meaning", "A night bird called out."},
                                    {"word_meaning", "a bird that hunts at night"}},
                                   {{"id", "c2"},
                                    {"text", "The owl slept at noon."},
                                    {"span_start", 4},
                                    {"span_end", 7}},
                                   {{"id", "c3"}, {"text", "Owls see in the dark."}}})}},
        {{"id", "w-fox"},
         {"surface_unit", "red fox"},
         {"target_language", "en"},
         {"created_at", now - 3 * kDay}},
    });
    return seed.dump();
}

// Tests here share one seed text, but each gets its own fixture object, so edits and deletions in
// one test start from a fixture built anew in the next.
class SignedInWordPage : public WordPagesTest {
protected:
    SignedInWordPage()
        : WordPagesTest(seedText.c_str()) {}
    // Static because the base constructor reads it, and bases are built before the members of the
    // derived class: an ordinary member would not exist yet. It is filled once, at program start,
    // so the seed's dates count from then.
    static inline const std::string seedText = accountSeed();

    // The order matters: the account must be signed in before the list opens, and the word is
    // opened from that list. The result can be null, so callers assert on it before using it.
    WordDetailRoute* openOwl() {
        start(QStringLiteral("t1"));
        openScreen();
        return openWord(QStringLiteral("owl"));
    }

    // The seeded sentences carry no date of their own, and their cards are expected to show the
    // current day.
    QString today() const { return shortDate(QDateTime::currentMSecsSinceEpoch()); }
};

class SignedOutWordPage : public WordPagesTest {
protected:
    // The entries are added while the fixture is being built, so they are already in place when a
    // test calls start().
    SignedOutWordPage()
        : WordPagesTest(R"({"accounts": []})") {
        journal << journalEntry(1, QStringLiteral("fox"), QStringLiteral("The quick fox ran."))
                << journalEntry(2, QStringLiteral("owl"), QStringLiteral("An owl hooted."));
    }
};

} // namespace

TEST_F(SignedInWordPage, ShowsTheWordItsMeaningAndEverySentence) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    const QStringList texts = shownTexts(page);
    // Each entry must equal a whole shown text, not part of one, so the two spaces after the US
    // pronunciation count. The empty UK pronunciation adds nothing to that line.
    for (const char* text :
         {"owl", "noun", "English · learning", "in 3 days", "MEMORY", "Meaning", "Your contexts",
          "3 saved", "US /aʊl/  ", "a bird of prey that hunts at night"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // The second reading has no pronunciation and adds no line.
    EXPECT_EQ(texts.filter(QStringLiteral("/")).size(), 1);
    const auto* origin = page->findChild<tarvelo::app_core::design::OriginBlock*>();
    ASSERT_TRUE(origin);
    EXPECT_TRUE(origin->document().toPlainText().contains(QStringLiteral("Old English ūle")));
    EXPECT_TRUE(button(QStringLiteral("Delete word"), page));

    const QList<ContextCard*> shownCards = cards(page);
    ASSERT_EQ(shownCards.size(), 3);
    // This sentence was seeded with both meanings, so the card shows them and has no button to ask
    // for an explanation. The next card has neither and offers the button in their place.
    EXPECT_EQ(shown(shownCards[0]), "An owl hooted. | ● | IN THIS SENTENCE | A night bird called "
                                    "out. | WHAT IT MEANS HERE | a bird that hunts at night | " +
                                        today() + " | [Edit] | [Remove]");
    EXPECT_EQ(shown(shownCards[1]), "The owl slept at noon. | [Explain in this sentence] | " +
                                        today() + " | [Edit] | [Remove]");
    const auto* highlighted = shownCards[1]->findChild<HighlightedSentence*>();
    ASSERT_TRUE(highlighted->highlight());
    EXPECT_EQ(*highlighted->highlight(), std::pair(4, 7));
}

TEST_F(SignedInWordPage, EditingASentenceShowsItsErrorOrSavesItWithTheWordStillMarked) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    // The same card pointer is used before, during and after the edit, so the card has to be
    // updated in place; replacing it on save would leave this pointer dangling.
    ContextCard* glossed = cards(page)[0];
    click(button(QStringLiteral("Edit"), glossed));
    QPlainTextEdit* editor = glossed->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("An owl hooted."));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(shown(glossed), "Editing this sentence clears its saved “in this sentence” "
                              "explanation | [Save] | [Cancel]");

    // A blank sentence is refused by the backend and the card stays in edit mode.
    editor->selectAll();
    // With everything selected, the space replaces the whole sentence, leaving a draft that is
    // blank but not of zero length.
    QTest::keyClick(editor, Qt::Key_Space);
    click(button(QStringLiteral("Save"), glossed));
    ASSERT_TRUE(
        waitUntil([&] { return shown(glossed).contains(QStringLiteral("can’t be empty")); }));
    EXPECT_EQ(shown(glossed), "Editing this sentence clears its saved “in this sentence” "
                              "explanation | A sentence can’t be empty. | [Save] | [Cancel]");
    // It must be the very same editor, since the next draft is typed into it through the old
    // pointer.
    ASSERT_EQ(glossed->editor(), editor);

    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("At dusk an owl hooted twice."));
    click(button(QStringLiteral("Save"), glossed));
    // The card stays in the page's editing list until the save has succeeded, so an empty list
    // marks the end of the round trip.
    ASSERT_TRUE(waitUntil([&] { return page->editing().isEmpty(); }));
    // Saved: quoted, its meanings gone, so it can be explained again, and the word marked
    // where it stands in the new sentence.
    EXPECT_EQ(shown(glossed), "“At dusk an owl hooted twice.” | [Explain in this sentence] | " +
                                  today() + " | [Edit] | [Remove]");
    const auto* saved = glossed->findChild<HighlightedSentence*>();
    ASSERT_TRUE(saved->highlight());
    // In the bare sentence "owl" takes 11 to 14, but the card now shows an opening quotation mark
    // in front, which moves the span by one to 12 to 15.
    EXPECT_EQ(*saved->highlight(), std::pair(12, 15));
    const auto edits = backend.requestsTo("PATCH", "/contexts/c1");
    // The refused blank draft was sent too, so the accepted text is the second request, at index
    // 1.
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].json()["context_text"], "At dusk an owl hooted twice.");

    // Cancel drops the draft without sending it.
    ContextCard* plain = cards(page)[1];
    click(button(QStringLiteral("Edit"), plain));
    QTest::keyClicks(plain->editor(), QStringLiteral(" Again."));
    click(button(QStringLiteral("Cancel"), plain));
    EXPECT_FALSE(plain->editor());
    EXPECT_TRUE(shown(plain).startsWith(QStringLiteral("The owl slept at noon. | ")));
    EXPECT_TRUE(backend.requestsTo("PATCH", "/contexts/c2").empty());
}

TEST_F(SignedInWordPage, TheSentenceEditorIsNamedTabLeavesItAndCtrlReturnSaves) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    ContextCard* plain = cards(page)[1];
    click(button(QStringLiteral("Edit"), plain));
    QPlainTextEdit* editor = plain->editor();
    ASSERT_TRUE(editor && editor->hasFocus());
    EXPECT_EQ(editor->accessibleName(), QStringLiteral("Sentence"));

    // A plain text editor normally takes Tab as a character. The unchanged text shows that it
    // moved the focus instead.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("The owl slept at noon."));
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("Save"), plain));
    // Qt reports Shift+Tab as its own key, Backtab, with Shift still held.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), editor);

    // The typed words land after the full stop, so the cursor has to start at the end and keep its
    // place while the focus is away.
    QTest::keyClicks(editor, QStringLiteral(" Again."));
    // Return alone would start a new line in this editor; with Ctrl it must save, and the text
    // sent must have no line break in it.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return page->editing().isEmpty(); }));
    const auto edits = backend.requestsTo("PATCH", "/contexts/c2");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].json()["context_text"], "The owl slept at noon. Again.");
}

TEST_F(SignedInWordPage, EscapeEndsEveryEditFirstAndThenGoesBack) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    // Two cards can be in edit mode at once, and the one opened last holds the focus. A single
    // Escape there must end both edits.
    click(button(QStringLiteral("Edit"), cards(page)[1]));
    click(button(QStringLiteral("Edit"), cards(page)[2]));
    ASSERT_EQ(page->editing().size(), 2);
    QPlainTextEdit* editor = cards(page)[2]->editor();
    ASSERT_TRUE(editor && editor->hasFocus());

    QTest::keyClick(editor, Qt::Key_Escape);
    // Pending events run first, so that a page change set off by the key would show up in the
    // checks below.
    tarvelo::testing::drainEvents();
    EXPECT_TRUE(page->editing().isEmpty());
    EXPECT_EQ(navigator->top(), page);
    for (ContextCard* card : cards(page))
        EXPECT_FALSE(card->editor());

    // With no edit open the page can be left. This step uses Ctrl+W, and it must go back just one
    // level, to the word list, without counting as a close.
    QTest::keyClick(page, Qt::Key_W, Qt::ControlModifier);
    waitGone(page);
    EXPECT_EQ(navigator->top(), screen.get());
    EXPECT_EQ(closes, 0);
}

TEST_F(SignedInWordPage, ExplainingASentenceWorksItOutOrSaysWhyNot) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    ContextCard* noon = cards(page)[1];
    ContextCard* dark = cards(page)[2];

    // The network layer sends a request again once when a kept-alive connection drops.
    backend.failRoute("POST", "/explain/context", RouteFailure::dropConnection().times(2));
    click(button(QStringLiteral("Explain in this sentence"), noon));
    ASSERT_TRUE(waitUntil([&] { return shown(noon).contains(QStringLiteral("connection")); }));
    // The offline note comes with neither Retry nor the explain button, unlike the server error
    // further down, which offers Retry.
    EXPECT_EQ(shown(noon), "The owl slept at noon. | Explaining in context needs a connection | "
                           "Reconnect to generate the sentence-specific meaning. | " +
                               today() + " | [Edit] | [Remove]");

    // Drops any failure still waiting to be used, so the next request meets the 500 and not
    // another lost connection.
    backend.clearFailures();
    backend.failRoute("POST", "/explain/context", RouteFailure::answer(500).times(1));
    click(button(QStringLiteral("Explain in this sentence"), dark));
    ASSERT_TRUE(waitUntil([&] { return shown(dark).contains(QStringLiteral("wrong")); }));
    EXPECT_EQ(shown(dark), "Owls see in the dark. | Couldn’t generate that explanation | "
                           "Something went wrong on our side. | [Retry] | " +
                               today() + " | [Edit] | [Remove]");

    // Retry works it out again, showing the work while the answer is on its way.
    backend.failRoute("POST", "/explain/context",
                      RouteFailure::slow(std::chrono::milliseconds(400)).times(1));
    // The answer is held back for 400 ms, which lets the next check, made without waiting, see the
    // progress text.
    click(button(QStringLiteral("Retry"), dark));
    EXPECT_EQ(shown(dark), "Owls see in the dark. | Working out what “owl” means in this "
                           "sentence… | " +
                               today() + " | [Edit] | [Remove]");
    ASSERT_TRUE(
        waitUntil([&] { return shown(dark).contains(QStringLiteral("IN THIS SENTENCE")); }));
    // The expected meaning repeats this card's own sentence, so an answer meant for another card
    // would fail here.
    EXPECT_EQ(shown(dark), "Owls see in the dark. | ● | IN THIS SENTENCE | In this sentence: Owls "
                           "see in the dark. | WHAT IT MEANS HERE | the word as used here | " +
                               today() + " | [Edit] | [Remove]");

    // Editing clears the offline note; leaving the edit offers the explanation again.
    click(button(QStringLiteral("Edit"), noon));
    click(button(QStringLiteral("Cancel"), noon));
    EXPECT_EQ(shown(noon), "The owl slept at noon. | [Explain in this sentence] | " + today() +
                               " | [Edit] | [Remove]");
}

TEST_F(SignedInWordPage, ARefusedRemovalSaysSoAndKeepsTheSentence) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    backend.failRoute("DELETE", "/contexts/c3", RouteFailure::answer(500).times(1));
    click(button(QStringLiteral("Remove"), cards(page)[2]));
    ASSERT_TRUE(waitUntil([&] { return snackBars->shownText().has_value(); }));
    EXPECT_EQ(snackBars->shownText(), QStringLiteral("Couldn’t remove — try again."));
    // The card may go only once the backend has agreed, so a refusal leaves all three in place.
    EXPECT_EQ(cards(page).size(), 3);

    // The failure was set for one request, so the same button now succeeds and the count in the
    // heading must follow.
    click(button(QStringLiteral("Remove"), cards(page)[2]));
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 2; }));
    EXPECT_TRUE(shownTexts(page).contains(QStringLiteral("2 saved")));
}

TEST_F(SignedInWordPage, FailedLoadsOfferRetryAndHideTheDelete) {
    // Both list rows ask for their sentences first; the page asks again.
    backend.failRoute("GET", "/contexts", RouteFailure::answer(500).times(3));
    // One failure is enough here, as opening the page is what asks for the meaning. The sentences
    // need three: two list rows plus the page.
    backend.failRoute("GET", "/explain", RouteFailure::answer(500).times(1));
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    EXPECT_TRUE(showsText(QStringLiteral("Couldn’t load your sentences right now.")));
    EXPECT_TRUE(showsText(QStringLiteral("Meaning unavailable right now.")));
    EXPECT_FALSE(button(QStringLiteral("Delete word"), page));
    EXPECT_TRUE(cards(page).isEmpty());

    // One click has to repeat both failed requests; nothing else is pressed before the meaning is
    // expected.
    click(button(QStringLiteral("Retry"), page));
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 3; }));
    EXPECT_FALSE(showsText(QStringLiteral("Couldn’t load your sentences right now.")));
    // The meaning is its own request: it may land after the sentences.
    EXPECT_TRUE(
        waitUntil([&] { return showsText(QStringLiteral("a bird of prey that hunts at night")); }));
    EXPECT_TRUE(button(QStringLiteral("Delete word"), page));
}

TEST_F(SignedInWordPage, DeletingTheWordGoesBackAndUndoListsItAgain) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    click(button(QStringLiteral("Delete word"), page));
    waitGone(page);
    EXPECT_EQ(snackBars->shownText(), QStringLiteral("Deleted “owl” — it’s in Recently deleted."));
    // The row is gone before the request is known to have arrived: the list doesn't wait for the
    // backend, and "red fox" is what remains.
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(showsText(QStringLiteral("1 word and phrase")));
    // Undo is pressed after the backend has the deletion, so it has to send a restore.
    ASSERT_TRUE(
        waitUntil([&] { return backend.requestsTo("DELETE", "/words/w-owl").size() == 1; }));

    // The message stays until it is acted on.
    hideTimer->advance(tarvelo::SnackBarHost::kAutoHide + std::chrono::milliseconds(200));
    ASSERT_TRUE(snackBars->actionButton());
    click(snackBars->actionButton());
    EXPECT_FALSE(snackBars->shownText());
    EXPECT_EQ(rows().size(), 2);
    // The rows are joined before searching, so the word may return at any position, but with its
    // first sentence.
    EXPECT_TRUE(rows().join(u'\n').contains(QStringLiteral("owl | noun | An owl hooted.")));
    ASSERT_TRUE(
        waitUntil([&] { return backend.requestsTo("POST", "/words/w-owl/restore").size() == 1; }));
}

TEST_F(SignedInWordPage, AfterADeleteByKeyTabReachesUndoAndDismissAndCtrlZUndoes) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    QAbstractButton* remove = button(QStringLiteral("Delete word"), page);
    ASSERT_TRUE(remove);
    // Deleting by keyboard leaves the focus on a button that disappears along with the page.
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    waitGone(page);
    ASSERT_EQ(snackBars->shownText(), QStringLiteral("Deleted “owl” — it’s in Recently deleted."));
    // There may be no focused widget for a moment after the page goes, and the key presses below
    // need one to be sent to.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));

    // The next two Tab stops are the message's own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), snackBars->actionButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), snackBars->closeButton());

    // Ctrl+Z undoes it wherever the focus is, once; with the message gone it does nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(snackBars->shownText());
    EXPECT_EQ(rows().size(), 2);
    ASSERT_TRUE(
        waitUntil([&] { return backend.requestsTo("POST", "/words/w-owl/restore").size() == 1; }));
    // Sent to the window, because the button that had the focus went away with the message. The
    // short wait gives a second restore time to arrive, so the count of one means something.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(backend.requestsTo("POST", "/words/w-owl/restore").size(), 1u);
}

TEST_F(SignedInWordPage, UndoDoesNothingOnceTheWordBookHasClosed) {
    WordDetailRoute* page = openOwl();
    ASSERT_TRUE(page);
    click(button(QStringLiteral("Delete word"), page));
    waitGone(page);
    ASSERT_TRUE(
        waitUntil([&] { return backend.requestsTo("DELETE", "/words/w-owl").size() == 1; }));
    // A QPointer turns null when its widget is destroyed, so this copy can be watched until the
    // screen is really gone.
    QPointer<WordBookScreen> closing = screen;
    navigator->popToFirst();
    waitGone(closing);
    // The message outlives the word book and its button can still be pressed, but by then the
    // press must send nothing.
    ASSERT_TRUE(snackBars->actionButton());
    click(snackBars->actionButton());
    QTest::qWait(300);
    EXPECT_TRUE(backend.requestsTo("POST", "/words/w-owl/restore").empty());
}

TEST_F(SignedOutWordPage, ShowsSentencesWithoutActionsAndDeletesOnThisDevice) {
    start();
    openScreen();
    WordDetailRoute* page = openWord(QStringLiteral("fox"));
    ASSERT_TRUE(page);
    const QList<ContextCard*> shownCards = cards(page);
    ASSERT_EQ(shownCards.size(), 1);
    // Signed out, a card is just the sentence and its date: nothing to explain, edit or remove.
    // The date is a fixed moment in milliseconds, not today.
    EXPECT_EQ(shown(shownCards[0]), "The quick fox ran. | " + shortDate(1700000000001));
    EXPECT_TRUE(showsText(QStringLiteral("1 saved")));

    click(button(QStringLiteral("Delete word"), page));
    waitGone(page);
    EXPECT_EQ(rows().size(), 1);
    // The deletion and its undo act on the words kept on this device, going from two to one and
    // back, and are checked at once because no request is involved.
    EXPECT_EQ(repository->anonymousWords().size(), 1);
    click(snackBars->actionButton());
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(repository->anonymousWords().size(), 2);
    // Looks through all recorded requests, so a deletion sent to any address would fail the test.
    for (const auto& request : backend.requests())
        EXPECT_NE(request.method, "DELETE") << request.line();
}
