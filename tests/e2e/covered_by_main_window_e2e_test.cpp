// The real host capturing a page of prose that its own main window half covers, on the display
// with a window manager: every saved sentence is the page's own text, never the window's.
#include "platform/app_paths/app_paths.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::ProseWindow;
using tarvelo::testing::waitUntil;

namespace {

// The words of a text, lower case, without punctuation.
QStringList wordsOf(const QString& text) {
    // The apostrophe counts as part of a word and any other run of non-letters and non-digits as
    // one break: "Don't stop, go 2." gives don't, stop, go, 2. Empty parts at either end are
    // dropped.
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}']+"));
    return text.toLower().split(nonWord, Qt::SkipEmptyParts);
}

// The window that has the keyboard focus.
QString focusedWindow() {
    // The id comes back as printed text, so it can be compared directly with the ids from
    // visibleWindows. When xdotool fails the result is empty, which matches no window.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    xdotool.waitForFinished(5000);
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// The sentences the host's journal holds, oldest first.
QStringList journalSentences() {
    QFile file(QDir(tarvelo::platform::app_paths::hostFolder())
                   .filePath(QStringLiteral("capture-journal.jsonl")));
    QStringList sentences;
    // Before the first save there may be no file; it then counts as an empty journal.
    if (!file.open(QIODevice::ReadOnly))
        return sentences;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // The empty piece after the last newline and a line that is not yet complete JSON are
        // skipped, so the length of the list counts whole entries. An entry without the field
        // still takes its place, as an empty string.
        if (!entry.isEmpty())
            sentences << entry.value(QStringLiteral("contextText")).toString();
    }
    return sentences;
}

// Each pass points at one word, captures with alt+e, saves with Return and compares the journal's
// new entry with the page. All passes share one host, so each has to leave no card open for the
// next.
TEST(CoveredByTheMainWindow, EverySavedSentenceIsThePagesOwnTextUpToTheWindow) {
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    QTemporaryDir folder;
    FakeBackendProcess backend;
    ASSERT_TRUE(backend.start(R"({"explanations": {}})", folder.path()));
    HostProcess host;
    const QString mainWindow = launchAgainst(host, backend);
    ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();

    ProseWindow page(tarvelo::testing::prosePage(QStringLiteral("DejaVu Sans"), 15, false, 1,
                                                 tarvelo::testing::proseParagraphs()),
                     QPoint(40, 40));
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.painted; }));
    // The window manager may place the page elsewhere first.
    page.move(40, 40);
    ASSERT_TRUE(waitUntil([&] { return page.mapToGlobal(QPoint()) == QPoint(40, 40); }));

    // The main window over the right half of the page, below its first rows.
    ASSERT_TRUE(xdotool(
        {QStringLiteral("windowmove"), mainWindow, QStringLiteral("680"), QStringLiteral("160")}));
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}));
    QRect cover;
    // The frame may shift the window from the place asked for, so a left edge from 680 to 759 is
    // accepted. The last geometry polled stays in cover for the sums below.
    ASSERT_TRUE(waitUntil([&] {
        cover = windowGeometry(mainWindow);
        return cover.left() >= 680 && cover.left() < 760 && cover.top() >= 160;
    })) << cover.x()
        << "," << cover.y();
    // Word rectangles are in the page's coordinates, so the window's are converted: with the page
    // at 40,40, a window at 680,160 covers from 640,120.
    const QRect covered(page.mapFromGlobal(cover.topLeft()), cover.size());

    QSet<QString> pageWords;
    for (const auto& placed : page.words())
        pageWords.insert(placed.word.toLower());
    // Words left of the window on the rows it covers, spread over the page, each once.
    std::vector<const ProseWindow::PlacedWord*> targets;
    QSet<QString> chosen;
    for (const auto& placed : page.words()) {
        // A target ends more than 40 pixels left of the window and lies on a row wholly beside it,
        // so its line runs on underneath the window.
        if (placed.rect.right() < covered.left() - 40 && placed.rect.top() > covered.top() &&
            placed.rect.bottom() < std::min(covered.bottom(), page.height() - 40) &&
            placed.word.size() > 3 && !chosen.contains(placed.word.toLower())) {
            chosen.insert(placed.word.toLower());
            targets.push_back(&placed);
        }
    }
    // With fewer than 48 targets the stepping below would pick the same word twice.
    ASSERT_GE(targets.size(), 48u);

    int ownWords = 0, ownText = 0;
    for (int i = 0; i < 48; ++i) {
        // Steps evenly through the targets: of 100, pass 1 takes index 2 and pass 47 takes index
        // 97.
        const ProseWindow::PlacedWord& word = *targets[size_t(i) * targets.size() / 48];
        SCOPED_TRACE(word.word.toStdString());
        // The count before the capture is also the index of the entry it will add, since the
        // journal is oldest first.
        const qsizetype saved = journalSentences().size();
        ASSERT_TRUE(movePointer(page.centreOnScreen(word)));
        ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
        QString overlay;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QString& id : visibleWindows(QStringLiteral("^Tarvelo$"))) {
                    if (id != mainWindow && windowGeometry(id).width() > 200)
                        overlay = id;
                }
                return !overlay.isEmpty();
            },
            std::chrono::seconds(30)))
            << host.log().toStdString();
        // Return saves once the card has the keyboard, which the main window had.
        ASSERT_TRUE(waitUntil([&] { return focusedWindow() == overlay; }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        if (!waitUntil([&] { return journalSentences().size() > saved; },
                       std::chrono::seconds(10))) {
            // Not fatal: Escape dismisses the card so that the remaining words are still tried.
            ADD_FAILURE() << "nothing was saved";
            pressKeys(QStringLiteral("Escape"));
        }
        // The search above excludes only the main window, so a card still on screen would be taken
        // for the next word's.
        ASSERT_TRUE(waitUntil(
            [&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(overlay); },
            std::chrono::seconds(5)));
        const QString sentence = journalSentences().value(saved);
        QStringList strange;
        for (const QString& said : wordsOf(sentence)) {
            if (!pageWords.contains(said))
                strange << said;
        }
        EXPECT_TRUE(strange.isEmpty())
            << strange.join(u' ').toStdString() << " in \"" << sentence.toStdString() << '"';
        ownWords += strange.isEmpty();
        // The spaces at both ends make the match one of whole words in an unbroken run. Against
        // "the old map hung here", a saved "the old map" counts, while "the map hung" or "he old
        // map" does not.
        const QString written = u' ' + wordsOf(word.sentence).join(u' ') + u' ';
        ownText +=
            !sentence.isEmpty() && written.contains(u' ' + wordsOf(sentence).join(u' ') + u' ');
    }
    std::printf("48 captures of a page half under the main window: %d sentences of the page's "
                "own words, %d of them its text as written\n",
                ownWords, ownText);
    EXPECT_EQ(ownText, 48);
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

} // namespace
