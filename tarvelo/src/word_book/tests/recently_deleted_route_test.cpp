/*
 * Exercises the page of recently deleted words from the reader's side: words are deleted through
 * their own pages, the list is opened from the Word Book, and its rows are read back as text and
 * restored by a click. A seeded backend answers behind the screen, so the helpers wait for a
 * closing page to be gone before the next step looks for its buttons. The last test needs no
 * screen and checks a table of sentence counts against the line a row prints.
 */
#include "tarvelo/src/word_book/recently_deleted_row.h"
#include "tarvelo/src/word_book/tests/word_pages_fixture.h"

using namespace tarvelo::word_book;
using namespace tarvelo::word_book::testing;

namespace {

// Three words: "owl" with two sentences, "elk" with one, "red fox" with none.
constexpr char kSeed[] = R"({"accounts": [{"id": "u1", "token": "t1", "words": [
  {"id": "w-fox", "surface_unit": "red fox", "created_at": 1000},
  {"id": "w-elk", "surface_unit": "elk", "created_at": 2000,
   "contexts": [{"id": "c3", "text": "The elk stood still."}]},
  {"id": "w-owl", "surface_unit": "owl", "created_at": 3000,
   "contexts": [{"id": "c1", "text": "An owl hooted in the old barn behind the house."},
                {"id": "c2", "text": "The owl slept."}]}]}]})";

class RecentlyDeletedPage : public WordPagesTest {
protected:
    RecentlyDeletedPage()
        : WordPagesTest(kSeed) {}

    // Returns after the word's page has gone, because the next step works on the list beneath it.
    // A failed ASSERT ends this helper but not the test that called it.
    void deleteThroughItsPage(const QString& unit) {
        WordDetailRoute* page = openWord(unit);
        ASSERT_TRUE(page);
        click(button(QStringLiteral("Delete word"), page));
        waitGone(page);
    }

    // The opener is found by the start of its tooltip, so text after those words does not matter.
    // ASSERT cannot be used in a function that returns a value, so a missing opener is recorded
    // with EXPECT and given back as null, which the tests then assert on.
    RecentlyDeletedRoute* openRecentlyDeleted() {
        QAbstractButton* opener = nullptr;
        for (QAbstractButton* candidate : screen->findChildren<QAbstractButton*>())
            if (candidate->toolTip().startsWith(QStringLiteral("Recently deleted")) &&
                candidate->isVisibleTo(screen.get()))
                opener = candidate;
        EXPECT_TRUE(opener);
        if (!opener)
            return nullptr;
        click(opener);
        return settledTop<RecentlyDeletedRoute>();
    }

    // The surface header draws its title and names it for screen readers.
    static bool showsTitle(QWidget* page, const QString& title) {
        for (QWidget* child : page->findChildren<QWidget*>())
            if (child->accessibleName() == title && child->isVisibleTo(page))
                return true;
        return false;
    }

    static QStringList shownRows(RecentlyDeletedRoute* page) {
        QStringList lines;
        for (RecentlyDeletedRow* row : page->rows())
            lines << row->shownText();
        return lines;
    }

    // The index is a place in the rows as they are now, so it shifts after a restore: with two
    // rows, restoring index 0 twice brings both words back.
    void restore(RecentlyDeletedRoute* page, int index) {
        ASSERT_LT(index, page->rows().size());
        click(page->rows()[index]->restoreButton());
    }
};

} // namespace

TEST_F(RecentlyDeletedPage, RestoringBringsWordsBackAndTheLastOneGoesBack) {
    start(QStringLiteral("t1"));
    openScreen();
    deleteThroughItsPage(QStringLiteral("red fox"));
    // The owl is deleted last and expected first below, since the latest deletion is listed on
    // top.
    deleteThroughItsPage(QStringLiteral("owl"));
    EXPECT_EQ(rows().size(), 1);

    RecentlyDeletedRoute* page = openRecentlyDeleted();
    ASSERT_TRUE(page);
    EXPECT_TRUE(showsTitle(page, QStringLiteral("Recently deleted")));
    EXPECT_EQ(shownRows(page),
              (QStringList{"owl | “An owl hooted in the old barn behind the house.” | Restoring "
                           "keeps its 2 sentences · review starts fresh | deleted just now",
                           "red fox | Restoring keeps its 0 sentences · review starts fresh | "
                           "deleted just now"}));

    restore(page, 0);
    // One word is still deleted, so the page stays open and "red fox" moves up to index 0.
    // Restoring that one empties the page, which then closes by itself.
    EXPECT_EQ(navigator->top(), page);
    EXPECT_EQ(shownRows(page).size(), 1);
    EXPECT_TRUE(shownRows(page)[0].startsWith(QStringLiteral("red fox | ")));

    restore(page, 0);
    waitGone(page);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_FALSE(button(QStringLiteral("0")));
    // The list shows the words again without waiting for the backend, so its record is polled
    // until each word has exactly one restore request.
    ASSERT_TRUE(waitUntil([&] {
        return backend.requestsTo("POST", "/words/w-owl/restore").size() == 1 &&
               backend.requestsTo("POST", "/words/w-fox/restore").size() == 1;
    }));
}

TEST_F(RecentlyDeletedPage, ARestoreTheBackendRefusesComesBackOnTop) {
    start(QStringLiteral("t1"));
    openScreen();
    deleteThroughItsPage(QStringLiteral("elk"));
    deleteThroughItsPage(QStringLiteral("owl"));
    RecentlyDeletedRoute* page = openRecentlyDeleted();
    ASSERT_TRUE(page);
    ASSERT_EQ(shownRows(page).size(), 2);
    EXPECT_TRUE(shownRows(page)[1].contains(QStringLiteral("its 1 sentence ·")));

    // Must be set before the click. The elk was deleted first, so it is the lower row, index 1.
    backend.failRoute("POST", "/words/w-elk/restore", RouteFailure::answer(500));
    restore(page, 1);
    // The row leaves at the click, before the refusal is known. Once the 500 arrives it returns at
    // index 0, above the owl it was below before.
    EXPECT_EQ(shownRows(page).size(), 1);
    ASSERT_TRUE(waitUntil([&] { return shownRows(page).size() == 2; }));
    EXPECT_TRUE(shownRows(page)[0].startsWith(QStringLiteral("elk | ")));
    EXPECT_EQ(navigator->top(), page);

    // Escape closes this page alone: closes stays 0, so the Word Book beneath was not asked to
    // close. Its one row is "red fox", as the other two words are still deleted.
    QTest::keyClick(page, Qt::Key_Escape);
    waitGone(page);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(closes, 0);
}

// The first two cases both hold 0 sentences; contextsLoaded tells them apart, so a count is named
// only once it is known.
TEST(RecentlyDeletedRow, TheRestoreLineCountsOnlyLoadedSentences) {
    struct Case {
        const char* name;
        bool loaded;
        int sentences;
        const char* line;
    };
    const Case cases[] = {
        {"never loaded", false, 0, "Restoring keeps its sentences · review starts fresh"},
        {"none", true, 0, "Restoring keeps its 0 sentences · review starts fresh"},
        {"one", true, 1, "Restoring keeps its 1 sentence · review starts fresh"},
        {"two", true, 2, "Restoring keeps its 2 sentences · review starts fresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarvelo::app_core::WordBookEntry entry(tarvelo::api::Word{});
        entry.contextsLoaded = c.loaded;
        entry.contexts.resize(std::size_t(c.sentences));
        EXPECT_EQ(RecentlyDeletedRow::restoreLine(entry).toStdString(), c.line);
    }
}
