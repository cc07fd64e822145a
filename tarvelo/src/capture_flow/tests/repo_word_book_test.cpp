/*
 * Opens a repository on a prepared journal and checks the word book that reads and changes it:
 * repeated captures share a row, and claimed or deleted words leave the list.
 */
#include "tarvelo/src/capture_flow/repo_word_book.h"
#include "tarvelo/src/capture_flow/tests/capture_repository_fixture.h"
#include "tarvelo_local_store/src/sqlite_error.h"

using namespace tarvelo;
using tarvelo::testing::awaitTask;
using tarvelo::testing::journalEntry;

namespace {

class RepoWordBookTest : public tarvelo::testing::CaptureRepositoryTest {};

// Keeps the book's own order, so comparisons check sorting as well as content.
QStringList units(app_core::LocalWordBook& book) {
    QStringList lines;
    for (const local_store::WordRow& row : book.words({}, 0, 100))
        lines << row.surfaceUnit;
    return lines;
}

} // namespace

TEST_F(RepoWordBookTest, ShowsAndChangesTheUnclaimedLocalWords) {
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"),
                            QStringLiteral("A fox."))
            << journalEntry(2, QStringLiteral("J-2"), QStringLiteral("owl"))
            << journalEntry(3, QStringLiteral("J-3"), QStringLiteral("fox"),
                            QStringLiteral("The fox ran."))
            << journalEntry(4, QStringLiteral("J-4"), QStringLiteral("bee"));
    auto repository = awaitTask(CaptureRepository::open());
    ASSERT_TRUE(repository && *repository);
    RepoWordBook book(**repository);

    // The two fox entries make one word with two contexts, the later one first. The second capture
    // does not move fox above owl.
    ASSERT_EQ(units(book), (QStringList{"bee", "owl", "fox"}));
    const QString fox = book.words({}, 0, 100).last().clientRowId;
    const QList<local_store::ContextRow> contexts = book.contexts(fox);
    ASSERT_EQ(contexts.size(), 2);
    EXPECT_EQ(contexts[0].contextText, QStringLiteral("The fox ran."));
    EXPECT_EQ(contexts[1].contextText, QStringLiteral("A fox."));

    (*repository)
        ->markClaimed({book.words({}, 0, 100).first().clientRowId}, QStringLiteral("acct-1"));
    // Bee has just been claimed and is gone for good here, while the deleted fox returns to its
    // old place when restored.
    book.softDelete(fox);
    EXPECT_EQ(units(book), QStringList{"owl"});
    book.restore(fox);
    EXPECT_EQ(units(book), (QStringList{"owl", "fox"}));

    (*repository)->close();
    // A closed repository has to raise an error and not pass for an empty book.
    EXPECT_THROW(book.words({}, 0, 100), local_store::sqlite::Error);
}
