/*
 * Drives the whole Word Book screen as a reader would and checks the rows, banners and messages it
 * shows. Signed-out tests take their words from the host's journal, signed-in ones from a seeded
 * account, and some use both to cover syncing, failed loads and signing out. Failures are set on
 * the backend's routes before the step that meets them, and results that come over HTTP are waited
 * for rather than read at once. Tests that change the application's palette put it back, since it
 * outlives the fixture.
 */
#include "tarvelo/src/word_book/meter.h"
#include "tarvelo/src/word_book/row_elements.h"
#include "tarvelo/src/word_book/sign_in_dialog.h"
#include "tarvelo/src/word_book/tests/word_book_screen_fixture.h"
#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/palette.h"
#include "tests/support/label_checks.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace tarvelo::word_book;
using namespace tarvelo::word_book::testing;
using tarvelo::app_core::design::LivePalette;
using tarvelo::app_core::design::ObKeyCombo;
using tarvelo::app_core::design::OnboardingPalette;

namespace {

// Milliseconds in a day, the unit of the due times in the seeds.
constexpr qint64 kDay = 86'400'000;

// A schedule as the backend stores it. The tests vary stability and due time; the other values are
// fixed.
Json fsrs(double stability, qint64 dueAt) {
    return {{"stability", stability}, {"difficulty", 5.0}, {"due_at", dueAt},
            {"state", "review"},      {"reps", 3},         {"lapses", 0}};
}

// One account with a live session and two words saved to it, one due now.
std::string accountSeed() {
    // Due times are set from the present moment because the rows show them relative to it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Json seed = Json::parse(R"({"accounts": [{"id": "u1", "email": "reader@example.test",
        "token": "t1", "words": []}]})");
    // The owl is due one second short of three days from now and must read "in 3 days"; the fox
    // was due a day ago and must read "Due now". The fox has no part of speech and no sentence, so
    // its row is shorter.
    seed["accounts"][0]["words"] = Json::array({
        {{"id", "w-owl"},
         {"surface_unit", "owl"},
         {"pos", "noun"},
         {"target_language", "en"},
         {"fsrs", fsrs(12.0, now + 3 * kDay - 1000)},
         {"contexts",
          Json::array(
              {{{"id", "c1"}, {"text", "An owl hooted."}, {"span_start", 3}, {"span_end", 6}}})}},
        {{"id", "w-fox"},
         {"surface_unit", "red fox"},
         {"target_language", "en"},
         {"fsrs", fsrs(2.0, now - kDay)}},
    });
    return seed.dump();
}

// The account with 30 words, each with a sentence.
std::string longAccountSeed() {
    Json seed = Json::parse(R"({"accounts": [{"id": "u1", "email": "reader@example.test",
        "token": "t1", "words": []}]})");
    // The ids run from w0 and c0 to w29 and c29, and each sentence holds its own word, so no two
    // entries look alike.
    for (int i = 0; i < 30; ++i) {
        const std::string unit = "word" + std::to_string(i);
        seed["accounts"][0]["words"].push_back(
            {{"id", "w" + std::to_string(i)},
             {"surface_unit", unit},
             {"target_language", "en"},
             {"contexts", Json::array({{{"id", "c" + std::to_string(i)},
                                        {"text", "A sentence with " + unit + " in it."}}})}});
    }
    return seed.dump();
}

// No session is given, so the words come from the journal alone. The bee has the highest number
// and is the latest capture, which puts it at the top of the list.
class SignedOutWordBook : public WordBookScreenTest {
protected:
    SignedOutWordBook()
        : WordBookScreenTest(R"({"accounts": [{"id": "u1", "email": "reader@example.test"}]})") {
        journal << journalEntry(1, QStringLiteral("fox"), QStringLiteral("The quick fox ran."))
                << journalEntry(2, QStringLiteral("owl"), QStringLiteral("An owl hooted."))
                << journalEntry(3, QStringLiteral("bee"), QStringLiteral("A bee buzzed."));
    }
};

// An account with a live session. The journal starts empty; tests that need words waiting on this
// device add them before start().
class SignedInWordBook : public WordBookScreenTest {
protected:
    SignedInWordBook()
        : WordBookScreenTest(seedText.c_str()) {}
    // Static so that the text exists when the base constructor reads it; an ordinary member would
    // not have been built yet.
    static inline const std::string seedText = accountSeed();
};

} // namespace

// The row is 900 px wide but the sentence may take 240, where it wraps into more lines. A height
// worked out for the row's width would cut the text off.
TEST(HighlightedSentence, InAWiderRowGetsTheLinesItTakesAtItsOwnWidth) {
    const LivePalette palette;
    QWidget row;
    auto* column = new QVBoxLayout(&row);
    auto* sentence = new HighlightedSentence(palette, {});
    sentence->setMaximumWidth(240);
    sentence->setSentence(QStringLiteral("The whole class fell silent at once, as if the room "
                                         "had been struck with a single bell."),
                          std::nullopt, std::nullopt);
    column->addWidget(sentence);
    // Takes up the spare height, so the sentence is not stretched and the height check means
    // something.
    column->addStretch();
    row.resize(900, 400);
    row.show();
    tarvelo::testing::drainEvents();
    // If the limit did not hold, the comparison below would be made at the wrong width.
    ASSERT_EQ(sentence->width(), 240);
    EXPECT_GE(sentence->height(), sentence->heightForWidth(240));
}

// More words than fit in the window, for tests that depend on scrolling.
class LongSignedInWordBook : public WordBookScreenTest {
protected:
    LongSignedInWordBook()
        : WordBookScreenTest(seedText.c_str()) {}
    static inline const std::string seedText = longAccountSeed();
};

TEST_F(LongSignedInWordBook, SentencesAreFetchedForTheRowsInViewOnly) {
    start(QStringLiteral("t1"));
    // Settling waits until each listed entry has its sentence, which is not what this test wants:
    // it is about sentences that have not been asked for.
    openScreenWithoutSettling();
    const auto fetched = [this] { return backend.requestsTo("GET", "/contexts").size(); };
    // At least two requests show that fetching has begun; the events are then drained so that the
    // count can come to rest.
    ASSERT_TRUE(waitUntil([&] { return fetched() >= 2; }));
    tarvelo::testing::drainEvents();
    const std::size_t inView = fetched();
    EXPECT_LT(inView, 20u) << "only the rows on screen, not the whole batch";

    // Scrolled to its end, the list fetches the sentences of the rows come into view.
    QScrollArea* list = nullptr;
    // Climbs from some row through its parents until one of them is a scroll area, so the test
    // does not depend on how deep the rows are nested.
    for (QWidget* up = screen->findChild<WordBookRow*>(); up && !list; up = up->parentWidget())
        list = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(list, nullptr);
    // Jumping to the end brings new rows into view, so the count of requests must rise above the
    // first one.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil([&] { return fetched() > inView; }));
}

TEST_F(SignedOutWordBook, ListsTheWordsOnThisDeviceAsUnscheduled) {
    start();
    openScreen();
    // The latest capture comes first: journal entry 3, the bee, is row 01. A row shows its number,
    // word, sentence, review state and date.
    EXPECT_EQ(rows(),
              (QStringList{
                  "01 | bee | A bee buzzed. | Not yet scheduled — sign in to review | Nov 14",
                  "02 | owl | An owl hooted. | Not yet scheduled — sign in to review | Nov 14",
                  "03 | fox | The quick fox ran. | Not yet scheduled — sign in to review | Nov 14",
              }));
    EXPECT_TRUE(showsText(QStringLiteral("3 words and phrases · on this device")));
    EXPECT_TRUE(showsText(QStringLiteral("Not signed in")));
    EXPECT_TRUE(button(QStringLiteral("Sign in")));
    EXPECT_FALSE(button(QStringLiteral("Sync")));
    for (WordBookRow* row : screen->findChildren<WordBookRow*>())
        EXPECT_FALSE(row->signedIn());
    // Signed out, opening the list must not contact the backend at all, not even with a request
    // that fails.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(SignedOutWordBook, OneWordTakesTheSingular) {
    // Replaces the three entries of the constructor. It has to happen before start(), which opens
    // the store over the journal.
    journal = {journalEntry(1, QStringLiteral("fox"), QStringLiteral("The quick fox ran."))};
    start();
    openScreen();
    EXPECT_TRUE(showsText(QStringLiteral("1 word and phrase · on this device")));
}

TEST_F(SignedOutWordBook, SearchFiltersAsYouTypeAndClearsBack) {
    start();
    openScreen();
    QLineEdit* search = field(QStringLiteral("Search"));
    // The cross inside the search field is an action of the field and is known by its tooltip.
    QAction* clear = nullptr;
    for (QAction* action : search->actions())
        if (action->toolTip() == QStringLiteral("Clear search"))
            clear = action;
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isVisible());

    // A capital letter still finds "owl" and "fox", so case is ignored; the bee has no "o" in its
    // word or sentence. That makes 2 of 3.
    type(search, QStringLiteral("O"));
    EXPECT_TRUE(showsText(QStringLiteral("2 of 3")));
    EXPECT_EQ(rows().size(), 2);
    EXPECT_TRUE(clear->isVisible());

    // Spaces alone are no query, but there is still something to clear.
    search->clear();
    type(search, QStringLiteral("   "));
    EXPECT_TRUE(showsText(QStringLiteral("3 words and phrases · on this device")));
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(clear->isVisible());

    search->clear();
    // The message quotes the query without the spaces around it.
    type(search, QStringLiteral(" zebra "));
    EXPECT_TRUE(showsText(QStringLiteral("No words or phrases match “zebra”")));
    EXPECT_TRUE(showsText(QStringLiteral("0 of 3")));
    EXPECT_TRUE(rows().isEmpty());
    // A search without a match drops the offer to sign in along with the rows.
    EXPECT_FALSE(button(QStringLiteral("Sign in")));

    // This is a button with a text label, unlike the action found above. It empties the field and
    // brings the full list back.
    click(button(QStringLiteral("Clear search")));
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(rows().size(), 3);
    EXPECT_FALSE(clear->isVisible());
}

// The keyboard path through the list, whose order is bee, owl, fox. Each press goes to whatever
// holds the focus at that moment, so a wrong move shows up in the next step as well.
TEST_F(SignedOutWordBook, TheListIsOneTabStopWalkedByArrowsOpenedByReturnAndDeletedByDelete) {
    start();
    openScreen();
    // An empty string means the focus is somewhere other than on a row.
    const auto focusedUnit = [] {
        auto* row = qobject_cast<WordBookRow*>(QApplication::focusWidget());
        return row ? row->entry()->word.surfaceUnit : QString();
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        tarvelo::testing::drainEvents();
    };
    field(QStringLiteral("Search"))->setFocus();
    // The controls before the list take some presses of Tab. The limit of 8 ends the loop if the
    // focus does not get to a row.
    for (int i = 0; i < 8 && focusedUnit().isEmpty(); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focusedUnit(), QStringLiteral("bee"));
    // A screen reader hears the word, its sentence and its date.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(),
              QStringLiteral("bee, A bee buzzed., Nov 14"));

    // The second Down reaches the fox and the third stays there: the list stops at its end and
    // does not wrap.
    const struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* focused;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, "owl"},
        {Qt::Key_Down, Qt::NoModifier, "fox"},
        {Qt::Key_Down, Qt::NoModifier, "fox"},
        {Qt::Key_Home, Qt::NoModifier, "bee"},
        {Qt::Key_End, Qt::NoModifier, "fox"},
        {Qt::Key_Up, Qt::NoModifier, "owl"},
        // Tab leaves the list at once, and coming back lands where it was left.
        {Qt::Key_Tab, Qt::NoModifier, ""},
        {Qt::Key_Backtab, Qt::ShiftModifier, "owl"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.focused);
        press(step.key, step.modifiers);
        // After Tab no row has the focus, which the table writes as an empty string. Shift+Tab
        // then returns to the owl, not to the first row.
        EXPECT_EQ(focusedUnit(), QString::fromLatin1(step.focused));
    }

    press(Qt::Key_Delete);
    EXPECT_EQ(snackBars->shownText(), QStringLiteral("Deleted “owl” — it’s in Recently deleted."));
    EXPECT_EQ(rows().size(), 2);
    // The focus passes to the row after the deleted one, so the keyboard user keeps a place in the
    // list. The local store has lost the word too, as its count shows.
    EXPECT_EQ(focusedUnit(), QStringLiteral("fox"));
    EXPECT_EQ(repository->anonymousWordCount({}), 2);

    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return navigator->top() != navigator->first(); }));
}

// Gives the window a Ctrl+W action of its own, which Qt would trigger if the surface did not take
// the key first.
TEST_F(SignedOutWordBook, EscapeAndCtrlWCloseTheSurfaceBeforeTheWindowsOwnAction) {
    start();
    openScreen();
    int windowCloses = 0;
    auto* windowClose = new QAction(window.get());
    windowClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    windowClose->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(windowClose, &QAction::triggered, [&] { ++windowCloses; });
    window->addAction(windowClose);

    QLineEdit* search = field(QStringLiteral("Search"));
    search->setFocus();
    // Three closing keys are sent, two from the search field and one from the screen itself. The
    // same screen can take them in turn because the fixture counts the requests and leaves it
    // open.
    QTest::keyClick(search, Qt::Key_Escape);
    QTest::keyClick(search, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(screen.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(windowCloses, 0);
}

// Goes through the whole sign-in: email, code, one wrong attempt, then the right code. The list
// under the dialog must change over by itself.
TEST_F(SignedOutWordBook, SigningInWithAnEmailCodeClosesTheDialogAndReloadsSignedIn) {
    start();
    openScreen();
    click(button(QStringLiteral("Sign in")));
    ASSERT_TRUE(modals->isPresenting());
    QWidget* dialog = modals->topDialog();
    ASSERT_TRUE(qobject_cast<SignInDialog*>(dialog));
    EXPECT_TRUE(shownTexts(dialog).contains(QStringLiteral("Sign in to Tarvelo")));

    click(button(QStringLiteral("Continue with email"), dialog));
    type(field(QStringLiteral("you@example.com")), QStringLiteral("reader@example.test"));
    click(button(QStringLiteral("Send code"), dialog));
    // The code field is used only after the backend has confirmed that a code was sent.
    ASSERT_TRUE(waitUntil([this] { return auth->codeSent(); }));

    // A wrong code leaves the dialog open with the controller's error.
    type(field(QStringLiteral("6-digit code")), QStringLiteral("000000"));
    click(button(QStringLiteral("Verify & sign in"), dialog));
    // The answer has come once the controller is no longer busy. Checking the error sooner could
    // find none.
    ASSERT_TRUE(waitUntil([this] { return !auth->busy(); }));
    EXPECT_TRUE(modals->isPresenting());
    ASSERT_TRUE(auth->error());
    EXPECT_TRUE(shownTexts(dialog).contains(*auth->error()));

    // The code is read from the backend's state, standing in for the email the reader would open.
    const auto code =
        backend.withState([](auto& state) { return state.emailCode("reader@example.test"); });
    ASSERT_TRUE(code);
    // Typing adds to the field, so the wrong digits have to be cleared first.
    field(QStringLiteral("6-digit code"))->clear();
    type(field(QStringLiteral("6-digit code")), QString::fromStdString(*code));
    click(button(QStringLiteral("Verify & sign in"), dialog));
    ASSERT_TRUE(waitUntil([this] { return auth->signedIn(); }));
    EXPECT_FALSE(modals->isPresenting());

    // Signed in now, with the three words still waiting on this device.
    waitSettled();
    // One request for the account's words, so the change to signed in loads the list once and not
    // repeatedly.
    EXPECT_EQ(backend.requestsTo("GET", "/words").size(), 1u);
    EXPECT_FALSE(showsText(QStringLiteral("Not signed in")));
    EXPECT_TRUE(showsText(QStringLiteral(
        "3 words on this device aren’t in your account yet — sync to back them up and start "
        "reviewing.")));
    // The account is empty, the book is not: it says so rather than invite a first word.
    EXPECT_FALSE(showsText(QStringLiteral("Your Word Book is ready for its first word.")));
    EXPECT_TRUE(showsText(QStringLiteral("Nothing in your account yet")));
    EXPECT_TRUE(showsText(QStringLiteral("Sync the 3 words on this device to see them here.")));
}

TEST_F(SignedInWordBook, ShowsTheAccountsWordsWithTheirMeters) {
    start(QStringLiteral("t1"));
    openScreen();
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 2);
    // The seed gives the words no creation time, and the rows are expected to carry today's date.
    const QString today = shortDate(QDateTime::currentMSecsSinceEpoch());
    // Neither place is promised for the two words, so the owl may be row 01 or 02.
    EXPECT_TRUE(
        shown.contains(QStringLiteral("01 | owl | noun | An owl hooted. | in 3 days | ") + today) ||
        shown.contains(QStringLiteral("02 | owl | noun | An owl hooted. | in 3 days | ") + today));
    // The seed names no part of speech for this one; the row says "phrase" in its place.
    EXPECT_TRUE(
        shown.join(u'\n').contains(QStringLiteral("red fox | phrase | Due now | ") + today));
    EXPECT_TRUE(showsText(QStringLiteral("2 words and phrases")));
    // The due count may come after the list has settled, so it is waited for.
    EXPECT_TRUE(waitUntil([this] { return showsText(QStringLiteral("1 due today")); }));
    EXPECT_FALSE(button(QStringLiteral("Sign in")));
    // Nothing waits in the journal here, so there is nothing to sync and no button for it.
    EXPECT_FALSE(button(QStringLiteral("Sync")));
    for (WordBookRow* row : screen->findChildren<WordBookRow*>())
        EXPECT_TRUE(row->signedIn());
}

TEST_F(SignedInWordBook, SyncClaimsTheLocalWordsAndReloads) {
    // Added before start(), so the store has two local words that do not belong to the account
    // yet.
    journal << journalEntry(1, QStringLiteral("bee"), QStringLiteral("A bee buzzed."))
            << journalEntry(2, QStringLiteral("elk"), QStringLiteral("The elk stood still."));
    start(QStringLiteral("t1"));
    openScreen();
    EXPECT_TRUE(showsText(QStringLiteral(
        "2 words on this device aren’t in your account yet — sync to back them up and start "
        "reviewing.")));

    click(button(QStringLiteral("Sync")));
    // The state changes with the click itself, before the backend answers.
    EXPECT_TRUE(screen->syncing());
    ASSERT_TRUE(waitUntil([this] { return snackBars->shownText().has_value(); }));
    EXPECT_EQ(snackBars->shownText(), QStringLiteral("Synced 2 words to your account."));

    const auto claims = backend.requestsTo("POST", "/words/claim");
    // Both words travel in one request, not one request per word.
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].json()["rows"].size(), 2u);
    waitSettled();
    EXPECT_FALSE(button(QStringLiteral("Sync")));
    EXPECT_TRUE(showsText(QStringLiteral("4 words and phrases")));
    const QStringList listed = rows();
    ASSERT_EQ(listed.size(), 4);
    // The second field of a row is its word: "01 | elk | …" gives "elk". The elk was captured
    // after the bee, so it stands above it.
    EXPECT_EQ(listed[0].section(QStringLiteral(" | "), 1, 1) + u' ' +
                  listed[1].section(QStringLiteral(" | "), 1, 1),
              QStringLiteral("elk bee"))
        << "the synced words keep the order they were captured in";
    // The local words are now marked as claimed, which keeps a later sync from sending them again.
    EXPECT_TRUE(repository->anonymousWords().isEmpty());
}

// The same screen goes through both failures in turn. That works because a failed sync must leave
// the word waiting and the button in place.
TEST_F(SignedInWordBook, ASyncThatFailsSaysSoAndKeepsTheWordsWaiting) {
    struct Case {
        const char* name;
        RouteFailure failure;
        const char* message;
    };
    const Case cases[] = {
        {"backend refuses", RouteFailure::answer(500), "Couldn’t sync your words — try again."},
        {"backend unreachable", RouteFailure::dropConnection(),
         "Couldn’t sync your words — check your connection."},
    };
    journal << journalEntry(1, QStringLiteral("bee"), QStringLiteral("A bee buzzed."));
    start(QStringLiteral("t1"));
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        backend.failRoute("POST", "/words/claim", c.failure);
        // Without this the wait below would end at once on the message of the case before.
        snackBars->clear();
        click(button(QStringLiteral("Sync")));
        ASSERT_TRUE(waitUntil([this] { return snackBars->shownText().has_value(); }));
        EXPECT_EQ(snackBars->shownText(), QString::fromUtf8(c.message));
        // The message can appear while the sync is still ending, so the button is looked for after
        // that.
        waitSettled();
        EXPECT_TRUE(button(QStringLiteral("Sync")));
        // The word must still be unclaimed in the store, or it would be lost to a later attempt.
        EXPECT_EQ(repository->anonymousWords().size(), 1);
    }
}

TEST_F(SignedInWordBook, ALoadFailureOffersTryAgain) {
    // Fails one request and lets the next through, so the first load breaks and the retry works.
    backend.failRoute("GET", "/words", RouteFailure::answer(500).times(1));
    start(QStringLiteral("t1"));
    openScreen();
    // No words are kept on this device, so the failure takes the place of the list; with local
    // words those would be shown instead.
    EXPECT_TRUE(showsText(QStringLiteral("Word Book didn’t load")));
    EXPECT_TRUE(showsText(QStringLiteral("Couldn’t load your Word Book — check your connection.")));
    click(button(QStringLiteral("Try again")));
    waitSettled();
    EXPECT_EQ(rows().size(), 2);
}

// Words this computer already gave the account are kept here too: a failed load lists them
// beside those not yet given, never another account's.
TEST_F(SignedInWordBook, AFailedLoadListsEveryWordKeptHereForTheAccount) {
    // Three words, one for each kind of owner: the bee will belong to this account, the fox to
    // another, and the owl to none yet.
    journal << journalEntry(1, QStringLiteral("bee"), QStringLiteral("A bee buzzed."))
            << journalEntry(2, QStringLiteral("owl"), QStringLiteral("An owl hooted."))
            << journalEntry(3, QStringLiteral("fox"), QStringLiteral("The quick fox ran."));
    start(QStringLiteral("t1"));
    // Looks through unclaimed words, so an id has to be fetched before its word is marked.
    const auto idOf = [this](const QString& unit) {
        for (const tarvelo::local_store::WordRow& word : repository->anonymousWords())
            if (word.surfaceUnit == unit)
                return word.clientRowId;
        return QString();
    };
    repository->markClaimed({idOf(QStringLiteral("bee"))}, auth->account()->id);
    // This word must stay out of the list, whoever is signed in here now.
    repository->markClaimed({idOf(QStringLiteral("fox"))}, QStringLiteral("someone else"));
    backend.failRoute("GET", "/words", RouteFailure::answer(500).times(1));
    openScreen();
    EXPECT_TRUE(showsText(QStringLiteral("Your account’s words didn’t load — these are the words "
                                         "kept on this computer.")));
    EXPECT_FALSE(showsText(QStringLiteral("Word Book didn’t load")));
    // The latest capture is on top again, with claimed and unclaimed words mixed. The note about
    // signing in is missing from these rows because the reader is signed in.
    EXPECT_EQ(rows(), (QStringList{"01 | owl | An owl hooted. | Nov 14",
                                   "02 | bee | A bee buzzed. | Nov 14"}));
    EXPECT_TRUE(showsText(QStringLiteral("2 words and phrases · on this device")));
}

// A frozen or failing backend does not leave the reader with skeletons or nothing: the
// words kept on this computer stand in until the account's words come.
TEST_F(SignedInWordBook, WhileTheAccountsWordsLoadOrFailTheWordsOnThisComputerShow) {
    // The retry flag says whether the reader has to act: a slow load ends by itself, a refused one
    // waits for a click.
    struct Case {
        const char* name;
        RouteFailure failure;
        QString banner;
        bool retry;
    };
    const Case cases[] = {
        {"the backend is slow", RouteFailure::slow(std::chrono::milliseconds(1500)),
         QStringLiteral("Loading your account’s words — meanwhile, these are the words kept on "
                        "this computer."),
         false},
        {"the backend refuses", RouteFailure::answer(500),
         QStringLiteral("Your account’s words didn’t load — these are the words kept on this "
                        "computer."),
         true},
    };
    journal << journalEntry(1, QStringLiteral("bee"), QStringLiteral("A bee buzzed."));
    start(QStringLiteral("t1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        // The case is const, so a copy of its failure is limited to one request. The refused case
        // needs this for its second attempt to succeed.
        backend.failRoute("GET", "/words", RouteFailure(c.failure).times(1));
        // Waiting for the list to settle would run past the slow load, and its banner would be
        // gone before it could be checked. The second case also replaces the window of the first.
        openScreenWithoutSettling();
        ASSERT_TRUE(waitUntil([&] { return showsText(c.banner); }));
        // The account holds two words, so a single row proves that this list comes from the
        // device.
        EXPECT_EQ(rows(), QStringList{"01 | bee | A bee buzzed. | Nov 14"});
        EXPECT_TRUE(showsText(QStringLiteral("1 word and phrase · on this device")));
        EXPECT_EQ(button(QStringLiteral("Try again")) != nullptr, c.retry);
        EXPECT_FALSE(showsText(QStringLiteral("Word Book didn’t load")));
        if (c.retry)
            click(button(QStringLiteral("Try again")));
        waitSettled();
        EXPECT_EQ(rows().size(), 2) << "the account's words replace them";
        EXPECT_FALSE(showsText(c.banner));
    }
}

// The screen stays open across the change: two account rows must give way to the one local word,
// now with the note about signing in.
TEST_F(SignedInWordBook, SigningOutReloadsFromThisDevice) {
    journal << journalEntry(1, QStringLiteral("bee"), QStringLiteral("A bee buzzed."));
    start(QStringLiteral("t1"));
    openScreen();
    ASSERT_EQ(rows().size(), 2);
    ASSERT_TRUE(awaitTask(auth->signOut()));
    waitSettled();
    EXPECT_EQ(rows(), QStringList{"01 | bee | A bee buzzed. | Not yet scheduled — sign in to "
                                  "review | Nov 14"});
    EXPECT_TRUE(showsText(QStringLiteral("1 word and phrase · on this device")));
}

// Nothing is kept on this device, so the list is empty after signing out. The text must not
// suggest that the words are lost or that the reader is new.
TEST_F(SignedInWordBook, AfterSigningOutAnEmptyBookSaysTheWordsAreKeptInTheAccount) {
    start(QStringLiteral("t1"));
    openScreen();
    ASSERT_EQ(rows().size(), 2);
    ASSERT_TRUE(awaitTask(auth->signOut()));
    waitSettled();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(showsText(QStringLiteral("Your words are kept in your account")));
    EXPECT_FALSE(showsText(QStringLiteral("Your Word Book is ready for its first word.")));
}

TEST_F(SignedOutWordBook, AnEmptyBookInvitesTheFirstCaptureWithTheShortcutsKeyCaps) {
    // Drops the words added by the constructor before the store reads them.
    journal.clear();
    start();
    openScreen();
    EXPECT_TRUE(showsText(QStringLiteral("Your Word Book is ready for its first word.")));
    EXPECT_TRUE(showsText(QStringLiteral("Rest your cursor near a word, press Alt+E, then Save.")));
    auto* keys = screen->findChild<ObKeyCombo*>();
    ASSERT_TRUE(keys);
    // The plus signs are parts as well, so "Alt+E" makes three and "Ctrl+Shift+K" five.
    EXPECT_EQ(keys->parts(), (QStringList{"Alt", "+", "E"}));

    // The shortcut can change while the screen is open. The same key widget and the sentence
    // around it must both follow, without the screen being built again.
    screen->setCaptureShortcutDisplay(QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(keys->parts(), (QStringList{"Ctrl", "+", "Shift", "+", "K"}));
    EXPECT_TRUE(
        showsText(QStringLiteral("Rest your cursor near a word, press Ctrl+Shift+K, then Save.")));
}

TEST_F(SignedOutWordBook, TheScreenRecoloursWhenTheApplicationPaletteChanges) {
    start();
    openScreen();
    // The palette belongs to the application and not to the window, so it would carry over into
    // later tests if it were not put back.
    const QPalette original = QApplication::palette();
    EXPECT_EQ(screen->palette().color(QPalette::Window), OnboardingPalette::light().background);
    QPalette dark = original;
    // A dark window colour in the application's palette is what makes the screen choose its dark
    // theme.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    EXPECT_TRUE(waitUntil([&] {
        return screen->palette().color(QPalette::Window) == OnboardingPalette::dark().background;
    }));
    QApplication::setPalette(original);
    // The way back is checked too, so the theme is followed in both directions and not only once.
    EXPECT_TRUE(waitUntil([&] {
        return screen->palette().color(QPalette::Window) == OnboardingPalette::light().background;
    }));
}

// The list with its banners, signed out and signed in, reads on its ground in both themes.
TEST_F(SignedInWordBook, EveryTextReadsOnItsGroundInBothThemes) {
    // One local word beside the account brings up the banner about syncing, and after signing out
    // it keeps a row in the list.
    journal << journalEntry(1, QStringLiteral("bee"), QStringLiteral("A bee buzzed."));
    start(QStringLiteral("t1"));
    openScreen();
    const QPalette original = QApplication::palette();
    // Signed in comes first because the second round is reached by signing out, which is not
    // undone.
    for (const bool signedIn : {true, false}) {
        if (!signedIn) {
            ASSERT_TRUE(awaitTask(auth->signOut()));
            waitSettled();
        }
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(signedIn ? "signed in" : "signed out", dark ? "dark" : "light")
                             .toStdString());
            // Starts from the original palette each time, so the light round after signing out
            // does not keep the dark colour.
            QPalette palette = original;
            if (dark)
                palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
            QApplication::setPalette(palette);
            const QColor ground =
                (dark ? OnboardingPalette::dark() : OnboardingPalette::light()).background;
            // The recolouring follows the palette change, so contrast is measured after the new
            // ground is in place; otherwise labels could be judged against the old theme.
            ASSERT_TRUE(
                waitUntil([&] { return screen->palette().color(QPalette::Window) == ground; }));
            tarvelo::testing::drainEvents();
            // The labels found are joined into one text and compared with an empty one, so a
            // failure names them directly.
            EXPECT_EQ(tarvelo::testing::lowContrastLabels(*window).join(u'\n').toStdString(), "");
            EXPECT_EQ(tarvelo::testing::clippedLabels(*window).join(u'\n').toStdString(), "");
        }
    }
    QApplication::setPalette(original);
}
