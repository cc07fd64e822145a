#include "capture_native/host/capture/journal/capture_journal.h"
#include "tarvelo_app_core/tests/deck_package_reader.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/reader_account.h"
#include "tests/support/async_wait.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace tarvelo::e2e;
using tarvelo::app_core::testing::Collection;
using tarvelo::app_core::testing::PackageMember;
using tarvelo::app_core::testing::unzipPackage;
using tarvelo::testing::waitUntil;

namespace {

const QString kSentence = QStringLiteral("The old lantern glowed softly by the open window.");

// The reader's account holds the word already, its card due since yesterday; the word was
// saved on this computer too, before signing in, so the claim adds its sentence to the
// account's word and the review set is that one card.
QByteArray seed() {
    const QJsonObject sense{{QStringLiteral("pos"), QStringLiteral("noun")},
                            {QStringLiteral("gloss"), QStringLiteral("a lamp in a case")}};
    const QJsonObject reading{{QStringLiteral("ipaUs"), QString()},
                              {QStringLiteral("ipaUk"), QString()},
                              {QStringLiteral("senses"), QJsonArray{sense}}};
    const QJsonObject explanation{{QStringLiteral("summary"), QString()},
                                  {QStringLiteral("origin"), QJsonValue::Null},
                                  {QStringLiteral("readings"), QJsonArray{reading}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{readerAccount()}},
                                     {QStringLiteral("explanations"),
                                      QJsonObject{{readerWord, explanation}}}})
        .toJson(QJsonDocument::Compact);
}

// What the host finds in its journal when it starts: one capture saved while signed out.
void journalTheWord() {
    tarvelo::host::CaptureJournal journal;
    const qint64 start = kSentence.indexOf(readerWord);
    const QVariantMap saved =
        journal.append(readerWord, QStringLiteral("en"), QStringLiteral("ocr"),
                       QDateTime::currentMSecsSinceEpoch(), kSentence, QStringLiteral("en"), start,
                       start + readerWord.size());
    ASSERT_TRUE(saved.contains(QStringLiteral("seq")))
        << saved.value("error").toString().toStdString();
}

// The real host signed out, its journal holding a word, the fake backend program behind it.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
        journalTheWord();
        ASSERT_TRUE(backend.start(seed(), folder.path()));
        mainWindow = launchAgainst(host, backend);
        ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();
    }

    void expectText(const QString& text) {
        QString seen;
        EXPECT_TRUE(waitForText(mainWindow, text, &seen))
            << "wanted: " << text.toStdString() << "\nseen:\n"
            << seen.toStdString() << "\n"
            << host.log().toStdString();
    }

    // Clicks halfway between the line beginning `above` and the one beginning `below`, under
    // the middle of the lower one: the field between a prompt and its button, when the
    // field's placeholder does not read.
    bool clickBetween(const QString& above, const QString& below) {
        std::optional<QRect> upper;
        for (const ScreenLine& line : readWindowText(mainWindow)) {
            if (line.text.startsWith(above))
                upper = line.rect;
            else if (upper && line.text.startsWith(below))
                return clickAt(
                    QPoint(line.rect.center().x(), (upper->bottom() + line.rect.top()) / 2));
        }
        return false;
    }

    // Clicks `text`, turning the wheel over the window until it shows.
    bool clickScrollingDown(const QString& text) {
        if (!movePointer(windowGeometry(mainWindow).center()))
            return false;
        for (int turn = 0; turn < 8; ++turn) {
            if (clickText(mainWindow, text))
                return true;
            xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"),
                     QStringLiteral("5")});
        }
        return false;
    }

    // Exports the Word Book in `format` from its dialog, saving to `path` through the save
    // dialog, and closes the dialog on its done view, which names the file's `savedKind`.
    void exportTo(const QString& format, const QString& action, const QString& path,
                  const QString& savedKind) {
        ASSERT_TRUE(clickText(mainWindow, QStringLiteral("Export")))
            << windowText(mainWindow).toStdString();
        expectText(QStringLiteral("Export Word Book"));
        ASSERT_TRUE(clickWord(format)) << windowText(mainWindow).toStdString();
        expectText(action);
        ASSERT_TRUE(clickText(mainWindow, action)) << windowText(mainWindow).toStdString();
        const QString saveDialog = waitForWindow(QStringLiteral("Save"));
        ASSERT_FALSE(saveDialog.isEmpty()) << host.log().toStdString();
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), saveDialog}));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(typeText(path));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        expectText(QStringLiteral("Word Book exported"));
        ASSERT_TRUE(clickButtonBelow(mainWindow, savedKind, QStringLiteral("Done")))
            << windowText(mainWindow).toStdString();
        EXPECT_TRUE(waitUntil(
            [&] { return !windowText(mainWindow).contains(QStringLiteral("Word Book exported")); },
            std::chrono::seconds(10)));
    }

    // Clicks the first word read as `word`, in capitals or not: a segment's short label.
    bool clickWord(const QString& word) {
        for (const ScreenLine& line : readWindowText(mainWindow)) {
            for (const auto& [read, rect] : line.words) {
                if (read.compare(word, Qt::CaseInsensitive) == 0)
                    return clickAt(rect.center());
            }
        }
        return false;
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    QString mainWindow;
};

} // namespace

TEST_F(Library, AWordSavedBeforeSignInIsSyncedExplainedRestoredExportedAndReviewed) {
    // The word saved while signed out is drained from the journal and listed.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    expectText(QStringLiteral("1 word and phrase"));
    expectText(QStringLiteral("on this device"));
    expectText(readerWord);

    // Signing in by e-mail from the Word Book's dialog.
    ASSERT_TRUE(waitUntil(
        [&] {
            return clickButtonBeside(mainWindow, QStringLiteral("These words are saved"),
                                     QStringLiteral("Sign in"));
        },
        std::chrono::seconds(10)))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("Continue with email"));
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("Continue with email")))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("example.com"));
    ASSERT_TRUE(clickLineEndingWith(mainWindow, QStringLiteral("example.com")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(typeText(readerEmail));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(QStringLiteral("Enter the 6-digit code"));
    ASSERT_TRUE(clickBetween(readerEmail, QStringLiteral("Verify")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(typeText(QStringLiteral("123456")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    // Signed in, the word on this computer waits for "Sync".
    expectText(QStringLiteral("1 word on this device isn't in your account yet"));
    ASSERT_TRUE(clickButtonBeside(mainWindow, QStringLiteral("1 word on this device"),
                                  QStringLiteral("Sync")))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("Synced 1 word to your account."));
    EXPECT_TRUE(backend.waitForRequest(
        QStringLiteral("POST"), QStringLiteral("/words/claim"),
        [](const QJsonObject& body) {
            const QJsonArray rows = body.value(QStringLiteral("rows")).toArray();
            return rows.size() == 1 &&
                   rows[0].toObject().value(QStringLiteral("surface_unit")) == readerWord &&
                   rows[0].toObject()
                           .value(QStringLiteral("context"))
                           .toObject()
                           .value(QStringLiteral("text")) == kSentence;
        }))
        << backend.requestsText().toStdString();

    // The word's page explains it in its sentence.
    expectText(kSentence);
    ASSERT_TRUE(clickText(mainWindow, readerWord)) << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("YOUR CONTEXTS"));
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("Explain in this sentence")))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("In this sentence: ") + kSentence);
    expectText(QStringLiteral("the word as used here"));

    // Deleted from its page, the word is back in the list with Undo.
    ASSERT_TRUE(clickScrollingDown(QStringLiteral("Delete word")))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("Deleted \"lantern\""));
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("DELETE"),
                                       QStringLiteral("/words/word-lantern"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("Undo")))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("POST"),
                                       QStringLiteral("/words/word-lantern/restore"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    expectText(QStringLiteral("1 word and phrase"));
    expectText(kSentence);

    // The whole Word Book exported as CSV, then as a deck, each saved where the save dialog
    // is told.
    const QString csvPath = folder.filePath(QStringLiteral("words.csv"));
    ASSERT_NO_FATAL_FAILURE(exportTo(QStringLiteral("CSV"), QStringLiteral("Export CSV"), csvPath,
                                     QStringLiteral("1 word and phrase")));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csvPath.toStdString();
    const QString csvText = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(csvText.contains(readerWord) && csvText.contains(kSentence))
        << csvText.toStdString();

    const QString deckPath = folder.filePath(QStringLiteral("words.apkg"));
    ASSERT_NO_FATAL_FAILURE(exportTo(QStringLiteral("Anki"), QStringLiteral("Export deck"),
                                     deckPath, QStringLiteral("1 card")));
    QFile deck(deckPath);
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly)) << deckPath.toStdString();
    const std::vector<PackageMember> members = unzipPackage(deck.readAll());
    const auto collection =
        std::find_if(members.begin(), members.end(), [](const PackageMember& member) {
            return member.name.startsWith(QStringLiteral("collection.anki"));
        });
    ASSERT_NE(collection, members.end());
    const QStringList notes = Collection(collection->bytes).rows("select flds from notes");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(readerWord) && notes[0].contains(QStringLiteral("glowed softly")))
        << notes[0].toStdString();

    // The account's card is due: flipped with Space and rated "Good" with 3, it ends the set.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    expectText(QStringLiteral("DO YOU KNOW THIS WORD HERE?"));
    expectText(kSentence);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("space")));
    expectText(QStringLiteral("a lamp in a case"));
    ASSERT_TRUE(pressKeys(QStringLiteral("3")));
    expectText(QStringLiteral("That's the set."));
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("POST"), QStringLiteral("/review"),
                                       [](const QJsonObject& body) {
                                           return body.value(QStringLiteral("word_id")) ==
                                                      QStringLiteral("word-lantern") &&
                                                  body.value(QStringLiteral("rating")) == 3;
                                       }))
        << backend.requestsText().toStdString();

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
