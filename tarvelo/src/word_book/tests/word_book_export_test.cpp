/*
 * Follows an export from the Word Book's button to a deck file on disk. The dialog hands the
 * finished bytes to saveFile, which passes them over the native channel to the fake host, and the
 * host's answer writes them into a temporary folder where the test opens the deck again. Other
 * tests cover when the export is missing or disabled, and what becomes of its dialog when the Word
 * Book closes.
 */
#include "tarvelo/src/word_book/tests/word_book_screen_fixture.h"
#include "tarvelo_app_core/src/anki/tests/deck_package_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tarvelo::word_book;
using namespace tarvelo::word_book::testing;

namespace {

// A signed-in reader with two words, the second without a sentence, and a host that really saves
// what it is sent.
class SignedInExport : public WordBookScreenTest {
protected:
    SignedInExport()
        : WordBookScreenTest(R"({"accounts": [{"id": "u1", "email": "reader@example.test",
              "token": "t1", "words": [
                {"id": "w-owl", "surface_unit": "owl", "target_language": "en",
                 "contexts": [{"id": "c1", "text": "An owl hooted."}]},
                {"id": "w-fox", "surface_unit": "fox", "target_language": "en"}]}]})") {
        // The host's save dialog picks a file in a folder of the test's own.
        host->answers[QStringLiteral("saveExportFile")] =
            [this](const tarvelo::engine::MethodCall& call,
                   const tarvelo::engine::MethodReply& reply) {
                const QString path = folder.filePath(QStringLiteral("my words.apkg"));
                QFile file(path);
                // A file that cannot be opened is answered as an error, so the caller gets a reply
                // either way.
                if (!file.open(QIODevice::WriteOnly)) {
                    reply.error(QStringLiteral("save_failed"), file.errorString());
                    return;
                }
                file.write(call.arguments.toMap().value(QStringLiteral("bytes")).toByteArray());
                reply.success(QVariantMap{{QStringLiteral("path"), path},
                                          {QStringLiteral("revealed"), true}});
            };
        // Set in the constructor because openScreen() hands saveFile to the screen. The repository
        // does not exist yet at this point; the lambda looks it up when an export runs, after
        // start() has made it.
        saveFile = [this](QString suggestedName, QByteArray bytes) {
            return repository->native().saveExportFile(suggestedName, bytes);
        };
    }

    // Removes itself with its files when the test ends, so each test saves into a folder of its
    // own.
    QTemporaryDir folder;
};

// The account has no words, which is the one difference that matters to the Export button.
class EmptyAccountExport : public WordBookScreenTest {
protected:
    EmptyAccountExport()
        : WordBookScreenTest(
              R"({"accounts": [{"id": "u1", "email": "r@example.test", "token": "t1"}]})") {}
};

} // namespace

TEST_F(SignedInExport, ExportButtonOpensTheDialogAndTheDeckIsSavedByTheHost) {
    start(QStringLiteral("t1"));
    openScreen();
    QAbstractButton* exportButton = button(QStringLiteral("Export"));
    ASSERT_TRUE(exportButton);
    EXPECT_TRUE(exportButton->isEnabled());

    // The count is of the whole Word Book, not of the search.
    type(field(QStringLiteral("Search")), QStringLiteral("owl"));
    click(exportButton);
    // The search now leaves one word listed, but the dialog must still speak of 2.
    ASSERT_TRUE(waitUntil([this] { return modals->isPresenting(); }));
    QWidget* dialog = modals->topDialog();
    EXPECT_TRUE(shownTexts(dialog).contains(QStringLiteral(
        "Export your 2 saved words and phrases to use elsewhere. Your saved data is never "
        "changed.")));

    click(button(QStringLiteral("Export deck"), dialog));
    ASSERT_TRUE(waitUntil(
        [&] { return shownTexts(dialog).contains(QStringLiteral("Word Book exported")); }));
    EXPECT_TRUE(shownTexts(dialog).contains(QStringLiteral("my words.apkg")));
    // The host's call log is searched for one whole line: suggested name as given, and bytes as a
    // length only. indexOf gives -1 when no line matches, and the log is then printed.
    EXPECT_GE(host->calls.indexOf(QRegularExpression(
                  R"(^saveExportFile \{bytes:<\d+ bytes>,suggestedName:"tarvelo.apkg"\}$)")),
              0)
        << host->calls.join(u'\n').toStdString();
    QFile saved(folder.filePath(QStringLiteral("my words.apkg")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto members = tarvelo::app_core::testing::unzipPackage(saved.readAll());
    ASSERT_FALSE(members.empty());
    const tarvelo::app_core::testing::Collection deck(members[0].bytes);
    // The deck is read as a database. Both words must have a note, the fox too although it has no
    // sentence, in the order owl, fox.
    EXPECT_EQ(deck.rows("select sfld from notes order by id"), (QStringList{"'owl'", "'fox'"}));

    click(button(QStringLiteral("Done"), dialog));
    EXPECT_TRUE(waitUntil([this] { return !modals->isPresenting(); }));
}

TEST_F(SignedInExport, SignedOutThereIsNoExport) {
    start();
    openScreen();
    EXPECT_FALSE(button(QStringLiteral("Export")));
}

TEST_F(SignedInExport, ClosingTheWordBookClosesItsExportDialog) {
    start(QStringLiteral("t1"));
    openScreen();
    click(button(QStringLiteral("Export")));
    // The dialog must be up before the surface is closed, or the check at the end would prove
    // nothing.
    ASSERT_TRUE(waitUntil([this] { return modals->isPresenting(); }));
    navigator->popToFirst();
    // Widgets released with deleteLater() go only when this event is delivered. Sending it here
    // makes the screen's QPointer null at once, without a wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(screen);
    EXPECT_FALSE(modals->isPresenting());
}

TEST_F(EmptyAccountExport, NoWordsLeavesExportDisabled) {
    start(QStringLiteral("t1"));
    openScreen();
    QAbstractButton* exportButton = button(QStringLiteral("Export"));
    ASSERT_TRUE(exportButton);
    EXPECT_FALSE(exportButton->isEnabled());
    // A disabled button ignores the click, so no dialog may appear.
    click(exportButton);
    EXPECT_FALSE(modals->isPresenting());
}
