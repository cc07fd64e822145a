#include "capture_native/host/capture/journal/capture_journal.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/announcements.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/reader_account.h"
#include "tests/e2e/word_book_export.h"
#include "tests/support/async_wait.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvelo::e2e;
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
        announcements.emplace(host.processId());
        tree = AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
        ASSERT_FALSE(tree.isNull()) << "the main window is not in the accessibility tree";
    }

    void expectText(const QString& text) {
        QString seen;
        EXPECT_TRUE(waitForSpokenText(tree, text, &seen))
            << "wanted: " << text.toStdString() << "\nseen:\n"
            << seen.toStdString() << "\n"
            << host.log().toStdString();
    }

    void expectAnnounced(const QString& text) {
        EXPECT_TRUE(announcements->waitFor(text))
            << "never announced: " << text.toStdString() << "\nheard:\n"
            << announcements->heard().join(u'\n').toStdString();
    }

    void click(const ControlQuery& control) {
        QString why;
        ASSERT_TRUE(clickControl(tree, control, &why)) << why.toStdString();
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    QString mainWindow;
    AccessibleObject tree;
    std::optional<Announcements> announcements;
};

} // namespace

TEST_F(Library, AWordSavedBeforeSignInIsSyncedExplainedRestoredExportedAndReviewed) {
    // The word saved while signed out is drained from the journal and listed.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    expectText(QStringLiteral("1 word and phrase"));
    expectText(QStringLiteral("on this device"));
    expectText(readerWord);
    EXPECT_ALL_CONTROLS_NAMED(tree);

    // Signing in by e-mail from the Word Book's dialog.
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Sign in"))));
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Continue with email"))));
    ASSERT_FALSE(waitForControl(tree, field(QStringLiteral("Email address"))).isNull());
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_NO_FATAL_FAILURE(click(field(QStringLiteral("Email address"))));
    ASSERT_TRUE(typeText(readerEmail));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(QStringLiteral("Enter the 6-digit code"));
    ASSERT_NO_FATAL_FAILURE(click(field(QStringLiteral("6-digit code"))));
    ASSERT_TRUE(typeText(QStringLiteral("123456")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    // Signed in, the word on this computer waits for "Sync"; its result is announced, however
    // short a time it shows.
    expectText(QStringLiteral("1 word on this device isn't in your account yet"));
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Sync"))));
    expectAnnounced(QStringLiteral("Synced 1 word to your account."));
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
    // Its row is read as a person sees it: the word, its sentence and the day it was saved.
    ASSERT_NO_FATAL_FAILURE(
        click({QStringLiteral("list item"),
               QStringLiteral("%1, %2, %3")
                   .arg(readerWord, kSentence,
                        QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMM d")))}));
    expectText(QStringLiteral("YOUR CONTEXTS"));
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Explain in this sentence"))));
    expectText(QStringLiteral("In this sentence: ") + kSentence);
    expectText(QStringLiteral("the word as used here"));
    EXPECT_ALL_CONTROLS_NAMED(tree);

    // Deleted from its page, the word is back in the list with Undo.
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Delete word"))));
    expectAnnounced(QStringLiteral("Deleted \"lantern\""));
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("DELETE"),
                                       QStringLiteral("/words/word-lantern"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    // Ctrl+Z undoes it while its message stands.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("POST"),
                                       QStringLiteral("/words/word-lantern/restore"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    expectText(QStringLiteral("1 word and phrase"));
    expectText(kSentence);

    // The whole Word Book exported as CSV, then as a deck, each saved where the save dialog
    // is told.
    const QString csvPath = folder.filePath(QStringLiteral("words.csv"));
    ASSERT_NO_FATAL_FAILURE(exportWordBook(tree, host, ExportFormat::csv, csvPath));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csvPath.toStdString();
    const QString csvText = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(csvText.contains(readerWord) && csvText.contains(kSentence))
        << csvText.toStdString();
    const QString deckPath = folder.filePath(QStringLiteral("words.apkg"));
    ASSERT_NO_FATAL_FAILURE(exportWordBook(tree, host, ExportFormat::deck, deckPath));
    const QStringList notes = deckNotes(deckPath);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(readerWord) && notes[0].contains(QStringLiteral("glowed softly")))
        << notes[0].toStdString();

    // The account's card is due: flipped with Space and rated "Good" with 3, it ends the set.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    expectText(QStringLiteral("DO YOU KNOW THIS WORD HERE?"));
    expectText(kSentence);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    // The keys go to the review once the window took the focus.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const AccessibleObject& object : showingDescendants(tree)) {
                if (object.isFocused())
                    return true;
            }
            return false;
        },
        std::chrono::seconds(10)));
    ASSERT_TRUE(pressKeys(QStringLiteral("space")));
    expectText(QStringLiteral("a lamp in a case"));
    EXPECT_ALL_CONTROLS_NAMED(tree);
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
