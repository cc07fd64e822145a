// The running app captures a word of the language the learner learns, French and Chinese
// alike, and shows it on its card with its sentence.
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

// No explanations are seeded: the test looks only at the captured word and its sentence.
constexpr char kSeed[] = R"({"explanations": {}})";

// `learning` is the code written to the preferences file. `word` has to stand in the first of
// `lines`, since the test points at row 0 and expects that row as the sentence.
struct Case {
    const char* learning;
    QStringList lines;
    QString word;
};

// Members are destroyed in reverse order: the host goes before the backend it talks to, and the
// backend before the folder whose path it was given.
class CaptureLanguages : public ::testing::TestWithParam<Case> {
protected:
    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
};

} // namespace

TEST_P(CaptureLanguages, TheWordUnderThePointerIsTheLearningLanguagesOwn) {
    const Case& c = GetParam();
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    // The learner chose the language in onboarding.
    ASSERT_TRUE(QDir().mkpath(moduleFolder()));
    // For the French case the file holds {"learning":"fr","explanation":"en","follows":false}.
    QFile prefs(QDir(moduleFolder()).filePath(QStringLiteral("language")));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(QStringLiteral(R"({"learning":"%1","explanation":"en","follows":false})")
                    .arg(QString::fromLatin1(c.learning))
                    .toUtf8());
    // Closing writes out the buffered text before the host starts; `prefs` itself lives until the
    // end of the test.
    prefs.close();

    ASSERT_TRUE(backend.start(kSeed, folder.path()));
    const QString mainWindow = launchAgainst(host, backend);
    ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();
    AccessibleApp app(host.processId());
    // Kept for the search below, where the main window has to be told apart from the card.
    const AccessibleObject mainTree = app.waitForWindow(QStringLiteral("Tarvelo"));
    ASSERT_FALSE(mainTree.isNull());

    TextWindow window(c.lines);
    window.setGeometry(0, 820, 640, 160);
    window.show();
    // The shortcut must not be pressed before the text is on the screen, or there would be no word
    // under the pointer to capture.
    ASSERT_TRUE(waitUntil([&] { return window.painted; }));
    window.raise();
    ASSERT_TRUE(movePointer(window.wordCentre(0, c.word)));
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    // The first wait is limited to ten seconds to leave room for a second press, which is made
    // only if no overlay came.
    QString overlay = overlayWithin(mainWindow, std::chrono::seconds(10));
    // Right after start, under load, the shortcut may not be taken yet.
    if (overlay.isEmpty() && pressKeys(QStringLiteral("alt+e")))
        overlay = waitForOverlay(mainWindow);
    ASSERT_FALSE(overlay.isEmpty()) << host.log().toStdString();

    AccessibleObject card;
    waitUntil(
        [&] {
            // The title alone does not pick out the card, so a match must also differ from the
            // main window and hold a Save button. The windows are listed afresh on each poll, as
            // the button may appear later than its window.
            for (const AccessibleObject& shown : app.windows(QStringLiteral("Tarvelo"))) {
                if (!(shown == mainTree) && !findControl(shown, button("Save")).isNull())
                    card = shown;
            }
            return !card.isNull();
        },
        std::chrono::seconds(20));
    ASSERT_FALSE(card.isNull()) << host.log().toStdString();
    // The card shows the word and its whole sentence, the first line.
    QString seen;
    EXPECT_TRUE(waitForSpokenText(card, c.lines.front(), &seen)) << seen.toStdString();
    // Looks in the text that the wait above left in `seen`, for example "Word or phrase déjà".
    EXPECT_TRUE(seen.contains(QStringLiteral("Word or phrase ") + c.word)) << seen.toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FrenchAndChinese, CaptureLanguages,
    ::testing::Values(Case{"fr",
                           {QStringLiteral("Le fichier était déjà ouvert dans la fenêtre."),
                            QStringLiteral("Enregistrez les paramètres avant de quitter.")},
                           QStringLiteral("déjà")},
                      Case{"zh-Hans",
                           {QStringLiteral("该命令用于显示文件的内容。"),
                            QStringLiteral("如果没有指定文件，则读取标准输入。")},
                           QStringLiteral("文件")}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "zh-Hans"
        // cannot serve as one. Names must also be unique: a third language would need a branch of
        // its own, as everything not starting with 'f' becomes "Chinese".
        return std::string(info.param.learning[0] == 'f' ? "French" : "Chinese");
    });
