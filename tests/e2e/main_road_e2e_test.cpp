/*
 * Runs the built host as a separate process and drives it as a person would, with pointer moves
 * and shortcuts, then judges it by what a screen reader would read, by its windows and by its
 * local store. A fixture starts the fake backend before the host and keeps both windows' handles.
 * Its capture step goes from a word on the test's own text page to the overlay, the explanation,
 * the save and the closed overlay. The tests chain captures with the word book, repeat the
 * overlay's placement, and start the host on a store it cannot open.
 */
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"
#include "tests/support/text_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvelo::e2e;
using tarvelo::testing::TextWindow;
using tarvelo::testing::waitUntil;

namespace {

// The backend's canned answers. A word passed to capture() needs an entry here, and its gloss must
// equal the gloss given in that call, since that text is what the wait looks for.
constexpr char kSeed[] = R"({"explanations": {
  "page": {"summary": "", "origin": null, "readings": [{"ipaUs": "", "ipaUk": "",
    "senses": [{"pos": "noun", "gloss": "one side of a sheet of paper"}]}]},
  "words": {"summary": "", "origin": null, "readings": [{"ipaUs": "", "ipaUk": "",
    "senses": [{"pos": "noun", "gloss": "units of language"}]}]},
  "pointer": {"summary": "", "origin": null, "readings": [{"ipaUs": "", "ipaUk": "",
    "senses": [{"pos": "noun", "gloss": "a mark that shows a position"}]}]}}})";

// The page the test window shows. capture() uses the same index to find a word on screen and to
// compare the saved context, so a saved row must hold the whole line, unchanged.
const QStringList kLines{
    QStringLiteral("Reading a page of text on the screen is easy."),
    QStringLiteral("Learning new words every day keeps the mind sharp."),
    QStringLiteral("Press the shortcut while the pointer rests on a word."),
};

// Only feeds failure messages: one row per stored word, followed by its contexts.
QString storedText() {
    QStringList words;
    for (const StoredWord& stored : readLocalStore())
        words << stored.surfaceUnit + QStringLiteral(" | ") +
                     stored.contexts.join(QStringLiteral(" | "));
    return words.join(u'\n');
}

// The real host under the test's display, with the fake backend program behind it.
class MainRoad : public ::testing::Test {
protected:
    // The order matters: the backend has to run before the host is launched against it, and app()
    // needs the host's process id. The main window is kept both as a window id and as an
    // accessible object, so that the overlay, which has the same title, can be told from it.
    void startHost() {
        ASSERT_TRUE(backend.start(kSeed, folder.path()));
        mainWindow = launchAgainst(host, backend);
        ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();
        mainTree = app().waitForWindow(QStringLiteral("Tarvelo"));
        ASSERT_FALSE(mainTree.isNull()) << "the main window is not in the accessibility tree";
    }
    // Built on first use because the process id exists only once the host runs. Later calls reuse
    // the same object, so the first call has to come after the start.
    AccessibleApp& app() {
        if (!_app)
            _app.emplace(host.processId());
        return *_app;
    }
    // The overlay's card as a screen reader reads it: the window with the card's Save.
    AccessibleObject waitForOverlayTree() {
        // Both windows are titled Tarvelo, so the main one is skipped by identity and the other
        // must already offer Save. On a timeout the object stays null, which the caller checks.
        AccessibleObject overlay;
        waitUntil(
            [&] {
                for (const AccessibleObject& shown : app().windows(QStringLiteral("Tarvelo"))) {
                    if (!(shown == mainTree) && !findControl(shown, button("Save")).isNull())
                        overlay = shown;
                }
                return !overlay.isNull();
            },
            std::chrono::seconds(20));
        return overlay;
    }
    // Presses the capture shortcut and waits for the overlay's window; "" when none shows.
    // Right after start, under load, the shortcut may not be taken yet: a person who sees
    // nothing presses it again.
    QString pressCaptureShortcut() {
        // A key press that could not be sent gives the same empty result as an overlay that never
        // showed.
        if (!pressKeys(QStringLiteral("alt+e")))
            return {};
        QString overlay = overlayWithin(mainWindow, std::chrono::seconds(10));
        if (overlay.isEmpty() && pressKeys(QStringLiteral("alt+e")))
            overlay = waitForOverlay(mainWindow);
        return overlay;
    }
    // Puts the pointer on `word` of `line`, presses the capture shortcut and waits for the
    // overlay to show the word with its explanation.
    void capture(int line, const QString& word, const QString& gloss) {
        // The page must be on top, or the pointer would rest on whatever covers the word.
        window.raise();
        ASSERT_TRUE(movePointer(window.wordCentre(line, word)));
        const QString overlay = pressCaptureShortcut();
        ASSERT_FALSE(overlay.isEmpty()) << host.log().toStdString();
        const AccessibleObject card = waitForOverlayTree();
        ASSERT_FALSE(card.isNull()) << host.log().toStdString();
        QString seen;
        // The gloss is awaited first, because the word alone would not prove that the explanation
        // arrived. `seen` keeps the text read, for the check of the word below.
        EXPECT_TRUE(waitForSpokenText(card, gloss, &seen)) << seen.toStdString();
        EXPECT_ALL_CONTROLS_NAMED(card);
        EXPECT_TRUE(seen.contains(word)) << seen.toStdString();
        // Return saves the card. The store is then polled until one row holds both the word and
        // its full line.
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const StoredWord& stored : readLocalStore()) {
                    if (stored.surfaceUnit == word && stored.contexts.contains(kLines[line]))
                        return true;
                }
                return false;
            },
            std::chrono::seconds(10)))
            << "the local store lacks " << word.toStdString()
            << " in: " << storedText().toStdString() << host.log().toStdString();
        // The overlay closes after the save.
        EXPECT_TRUE(waitUntil(
            [&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(overlay); },
            std::chrono::seconds(5)));
    }

    // Members are destroyed in reverse order, so the host goes before the backend it talks to, and
    // the backend before its folder.
    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    QString mainWindow;
    AccessibleObject mainTree;
    TextWindow window{kLines};

private:
    std::optional<AccessibleApp> _app;
};

} // namespace

TEST_F(MainRoad, ACapturedWordIsSavedListedInTheWordBookAndTheShortcutKeepsWorking) {
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    startHost();
    // Left of the main window (800 x 720, centred), which takes the focus below: a page it
    // covered would rightly lose the covered text.
    window.setGeometry(0, 820, 540, 200);
    // The main window starts at x = (1920 - 800) / 2 = 560 and this one ends at 540, so they stay
    // apart side by side.
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.painted; }));

    capture(0, QStringLiteral("page"), QStringLiteral("one side of a sheet of paper"));

    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    QString seen;
    EXPECT_TRUE(waitForSpokenText(mainTree, QStringLiteral("word and phrase"), &seen))
        << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("on this device"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("page"))) << seen.toStdString();
    EXPECT_ALL_CONTROLS_NAMED(mainTree);

    // The main window has the focus now: the shortcut still works, twice in a row.
    capture(1, QStringLiteral("words"), QStringLiteral("units of language"));
    capture(2, QStringLiteral("pointer"), QStringLiteral("a mark that shows a position"));
    // Three different words make exactly three rows, so a duplicate or a leftover row fails here.
    EXPECT_EQ(readLocalStore().size(), 3);

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

TEST_F(MainRoad, TheCardOpensCentredOnThePointersScreenCaptureAfterCapture) {
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    startHost();
    window.move(1100, 820);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.painted; }));
    // The display is one 1920 x 1080 screen without panels.
    const int centreX = 960;
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        window.raise();
        const int line = attempt % 3;
        // section() counts from zero, so this is the third word: "page", "words", then "shortcut".
        // The last has no seeded explanation, which is fine here because only the overlay's place
        // is checked.
        ASSERT_TRUE(movePointer(window.wordCentre(line, kLines[line].section(u' ', 2, 2))));
        const QString overlay = pressCaptureShortcut();
        ASSERT_FALSE(overlay.isEmpty()) << host.log().toStdString();
        QRect frame;
        waitUntil(
            [&] {
                // QRect's centre is rounded to whole pixels: a 400 wide frame at x = 760 has its
                // right edge at 1159 and its centre at 959, hence the tolerance of one. The last
                // frame read is kept for the checks below.
                frame = windowGeometry(overlay);
                return std::abs(frame.center().x() - centreX) <= 1;
            },
            std::chrono::seconds(1));
        EXPECT_NEAR(frame.center().x(), centreX, 1) << frame.x() << "," << frame.y();
        EXPECT_GT(frame.top(), 100) << frame.x() << "," << frame.y();
        EXPECT_LT(frame.top(), 540) << frame.x() << "," << frame.y();
        // The card shows before the window manager hands it the keyboard; a key pressed in
        // between goes to the window below.
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == overlay; }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        // Without this wait the next round could take the closing overlay for its own.
        ASSERT_TRUE(waitUntil(
            [&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(overlay); },
            std::chrono::seconds(5)));
    }
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

TEST_F(MainRoad, AnUnusableStoreShowsItsReasonAndRetryReachesTheHome) {
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true}});
    // A folder where the database file belongs.
    const QString database = QDir(moduleFolder()).filePath(QStringLiteral("local-store.db"));
    // An earlier run may have left either a folder or a file at this path, so both kinds are
    // removed before the folder is made.
    QDir(database).removeRecursively();
    QFile::remove(database);
    ASSERT_TRUE(QDir().mkpath(database));

    ASSERT_TRUE(backend.start("{}", folder.path()));
    // A process gets its environment when it starts, so the address is set before start(), and the
    // backend runs first to have one.
    host.setEnvironment(QStringLiteral("TARVELO_API_BASE_URL"), backend.baseUrl());
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: cannot open the local store:")))
        << host.log().toStdString();
    mainWindow = waitForWindow(QStringLiteral("^Tarvelo$"));
    ASSERT_FALSE(mainWindow.isEmpty());
    mainTree = app().waitForWindow(QStringLiteral("Tarvelo"));
    ASSERT_FALSE(mainTree.isNull());
    QString seen;
    ASSERT_TRUE(
        waitForSpokenText(mainTree, QStringLiteral("Couldn’t open the local store."), &seen))
        << seen.toStdString();
    EXPECT_ALL_CONTROLS_NAMED(mainTree);
    // The reason the log gives is on the page too.
    const QString reason = host.log()
                               .section(QStringLiteral("Tarvelo: cannot open the local store: "), 1)
                               .section(u'\n', 0, 0)
                               .trimmed();
    // contains() is true for an empty string, so an empty reason would make the next check pass
    // without proving anything.
    ASSERT_FALSE(reason.isEmpty());
    // Only the reason's first two words are compared: "unable to open" would be looked up as
    // "unable to".
    EXPECT_TRUE(seen.contains(reason.section(u' ', 0, 1))) << seen.toStdString();

    // The path has to be free before Retry is clicked, or the store would meet the same folder
    // again.
    ASSERT_TRUE(QDir(database).removeRecursively());
    QString why;
    ASSERT_TRUE(clickControl(mainTree, button("Retry"), &why)) << why.toStdString();
    EXPECT_TRUE(waitForSpokenText(mainTree, QStringLiteral("Capture the words you meet"), &seen))
        << seen.toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
