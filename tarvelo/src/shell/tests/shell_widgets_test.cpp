/*
 * Checks the shell's widgets on real windows: the home with its counts, shortcut caps, keyboard
 * focus and colours, the application's locale, and the navigator's page changes. The home gets its
 * data through callbacks that return coroutine tasks, so tests feed it fixed or changing numbers
 * and wait for the text to follow. Locale and palette belong to the whole process; the palette
 * tests put theirs back and wait for the blend to finish, because the next test starts from the
 * light colours.
 */
#include "engine/in_process_messenger.h"
#include "engine/module_host.h"
#include "platform/url_opener/fake_url_opener.h"
#include "tarvelo/src/shell/agent_home.h"
#include "tarvelo/src/shell/capture_shortcut_scope.h"
#include "tarvelo/src/shell/destination_row.h"
#include "tarvelo/src/shell/surface_navigator.h"
#include "tarvelo/src/shell/tarvelo_app.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tests/support/async_wait.h"
#include "tests/support/label_checks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvelo;
using app_core::design::OnboardingPalette;
using tarvelo::testing::waitUntil;

namespace {

// A task that completes without waiting for anything. The value is a parameter and is therefore
// copied into the coroutine, so a caller's variable may change afterwards.
QCoro::Task<qint64> count(qint64 value) {
    co_return value;
}

// Names just two actions, so the Word Book row has no shortcut to show.
QCoro::Task<QMap<QString, QString>> shortcuts() {
    co_return QMap<QString, QString>{{QStringLiteral("capture"), QStringLiteral("Alt+E")},
                                     {QStringLiteral("review"), QStringLiteral("Alt+R")}};
}

// The least a TarveloApp needs to be built on. It owns both ends of the messenger pair, so the end
// it hands out keeps its peer, but puts no handler on the other one.
class IdleModuleHost : public engine::ModuleHost {
public:
    engine::BinaryMessenger& messenger() override { return *_ends.second; }
    platform::UrlOpener& urlOpener() override { return _urlOpener; }
    QString appVersion() const override { return QStringLiteral("1.0"); }

private:
    std::pair<std::unique_ptr<engine::InProcessMessenger>,
              std::unique_ptr<engine::InProcessMessenger>>
        _ends = engine::InProcessMessenger::createPair();
    platform::FakeUrlOpener _urlOpener;
};

} // namespace

TEST(TarveloApp, SpeaksEnglishOfTheUnitedStates) {
    // A German default beforehand keeps the check from passing merely because the machine already
    // runs in en_US.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    IdleModuleHost host;
    { TarveloApp app(host); }
    // Read after the app has been destroyed: it sets the process-wide default and leaves it in
    // place.
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
}

TEST(AgentHome, ShowsTheCountsAndCapsAndOpensTheRowsSurfaces) {
    QStringList opened;
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Dependencies{
        .signedIn = true,
        .openSurface = [&](const QString& surface) { opened << surface; },
        .wordCount = [] { return count(5); },
        .dueCount = [] { return count(3); },
        .shortcuts = shortcuts,
    });
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    // Both counts come from tasks, so the line is waited for and then compared whole, separator
    // included.
    ASSERT_TRUE(waitUntil([&] {
        return home->statusText() == QStringLiteral("5 words kept   \u00b7   3 due today");
    }));
    // The shortcuts arrive by a task of their own and may come later than the counts.
    ASSERT_TRUE(waitUntil([&] { return !home->row(QStringLiteral("review"))->caps().isEmpty(); }));
    EXPECT_EQ(home->row(QStringLiteral("review"))->caps(), (QStringList{"Alt", "R"}));
    // No shortcut for the Word Book: no caps; Settings always reads Ctrl and ",".
    EXPECT_TRUE(home->row(QStringLiteral("wordBook"))->caps().isEmpty());
    EXPECT_EQ(home->row(QStringLiteral("settings"))->caps(), (QStringList{"Ctrl", ","}));
    EXPECT_EQ(home->captureCaps(), (QStringList{"Alt", "E"}));
    // A new display replaces the caps for capture directly, split at each plus sign:
    // "Ctrl+Shift+K" gives three.
    scope.setDisplay(QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(home->captureCaps(), (QStringList{"Ctrl", "Shift", "K"}));

    // A click anywhere in the row, its empty middle too.
    DestinationRow* wordBook = home->row(QStringLiteral("wordBook"));
    QTest::mouseClick(wordBook, Qt::LeftButton, {},
                      QPoint(wordBook->width() / 2, wordBook->height() / 2));
    EXPECT_EQ(opened, QStringList{QStringLiteral("wordBook")});

    // Signed out: the counts go and come back local, without a due part.
    home->setSignedIn(false, [] { return count(0); }, {});
    // The old counts must be gone as soon as setSignedIn() returns. The second check, after the
    // events have run, shows that a local count of 0 leaves the line empty too and that no late
    // answer brings 5 and 3 back.
    EXPECT_EQ(home->statusText(), QString());
    tarvelo::testing::drainEvents();
    EXPECT_EQ(home->statusText(), QString());
}

// Also shows that a signed-out home works with the due count and the shortcuts left unset.
TEST(AgentHome, TabGoesStraightToTheRowsAndReturnOpensOne) {
    QStringList opened;
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Dependencies{
        .signedIn = false,
        .openSurface = [&](const QString& surface) { opened << surface; },
        .wordCount = [] { return count(2); },
        .dueCount = {},
        .shortcuts = {},
    });
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    scope.activateWindow();
    // Key focus needs an active window; without one focusWidget() would stay null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scope));
    // The first stop, taken as the window comes up or by the first Tab, is the first row.
    if (!QApplication::focusWidget())
        QTest::keyClick(&scope, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), home->row(QStringLiteral("review")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Asserted, not merely expected, because the Return below goes to whichever widget has the
    // focus.
    ASSERT_EQ(QApplication::focusWidget(), home->row(QStringLiteral("wordBook")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("wordBook")});
}

TEST(AgentHome, CountsAreReadAgainWhenTheHomeShowsAgainOrIsAskedTo) {
    // The callbacks hold references to these two, so a new number shows up only once the home asks
    // again. That makes a fresh reading visible in the text.
    qint64 kept = 71;
    qint64 due = 0;
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Dependencies{
        .signedIn = true,
        .openSurface = {},
        .wordCount = [&] { return count(kept); },
        .dueCount = [&] { return count(due); },
        .shortcuts = {},
    });
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    ASSERT_TRUE(waitUntil([&] { return home->statusText().contains(QStringLiteral("71 words")); }))
        << home->statusText().toStdString();
    // With nothing due the whole part is left out instead of reading "0 due today".
    EXPECT_FALSE(home->statusText().contains(QStringLiteral("due today")))
        << home->statusText().toStdString();

    // A review elsewhere made a word due; back on the home it says so.
    due = 1;
    // Hiding and showing stands in for a visit to another surface; no refresh is asked for
    // explicitly.
    home->hide();
    home->show();
    EXPECT_TRUE(waitUntil([&] {
        return home->statusText().contains(QStringLiteral("1 due today"));
    })) << home->statusText().toStdString();

    // A save while the home is up.
    kept = 72;
    // The home stays visible here, so nothing but this call can bring in the new count.
    home->refreshCounts();
    EXPECT_TRUE(waitUntil([&] { return home->statusText().contains(QStringLiteral("72 words")); }))
        << home->statusText().toStdString();
}

TEST(AgentHome, EveryLineReadsWholeAndClearInBothThemes) {
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Dependencies{
        .signedIn = true,
        .openSurface = {},
        .wordCount = [] { return count(75); },
        .dueCount = [] { return count(4); },
        .shortcuts = shortcuts,
    });
    scope.setChild(home);
    scope.show();
    ASSERT_TRUE(waitUntil([&] { return home->statusText().contains(QStringLiteral("4 due")); }));
    // The palette is shared by the whole process, so it is kept to be put back at the end.
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette = original;
        if (dark)
            palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        // Darkening the window colour alone is enough for the shell to pick its dark palette.
        QApplication::setPalette(palette);
        const QColor ground =
            (dark ? OnboardingPalette::dark() : OnboardingPalette::light()).background;
        // The colours blend over, so the labels are not measured until the final ground is
        // reached.
        ASSERT_TRUE(waitUntil([&] { return home->palette().color(QPalette::Window) == ground; }));
        for (const QSize size : {QSize(720, 540), QSize(480, 600)}) {
            SCOPED_TRACE(size.width());
            scope.resize(size);
            // Lets the layout settle at the new size before the labels are checked for clipping.
            tarvelo::testing::drainEvents();
            // Compared as joined text, so a failure prints the labels at fault and not just their
            // number.
            EXPECT_EQ(tarvelo::testing::lowContrastLabels(scope).join(u'\n').toStdString(), "");
            EXPECT_EQ(tarvelo::testing::clippedLabels(scope).join(u'\n').toStdString(), "");
        }
    }
    QApplication::setPalette(original);
    EXPECT_TRUE(waitUntil([&] {
        return PaletteWatch::live().palette().background == OnboardingPalette::light().background;
    }));
}

TEST(AgentHome, FollowsTheApplicationPaletteWithABlend) {
    CaptureShortcutScope scope;
    // No callback is set at all: the home has to show itself without counts or shortcuts.
    auto* home = new AgentHome(AgentHome::Dependencies{});
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    const auto ground = [home] { return home->palette().color(QPalette::Window); };
    // Checked without a wait, so it relies on earlier tests having returned the palette to light.
    EXPECT_EQ(ground(), OnboardingPalette::light().background);

    QList<QColor> seen;
    // Samples the ground at each step of the blend. With home as context the connection ends with
    // it.
    QObject::connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, home,
                     [&] { seen << ground(); });
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    EXPECT_TRUE(waitUntil([&] { return ground() == OnboardingPalette::dark().background; }));
    // The switch passes through colours between the two grounds.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QColor& colour) {
        return colour != OnboardingPalette::light().background &&
               colour != OnboardingPalette::dark().background;
    }));

    // Waits for the way back as well, so later tests do not start in the middle of a blend.
    QApplication::setPalette(original);
    EXPECT_TRUE(waitUntil([&] { return ground() == OnboardingPalette::light().background; }));
}

// Root routes switch without animation, while nested ones slide in from the right and out again.
TEST(SurfaceNavigator, RootRoutesShowAtOnceNestedOnesSlideIn) {
    SurfaceNavigator navigator;
    navigator.resize(600, 400);
    auto* home = new QWidget;
    navigator.setFirst(home);
    navigator.show();

    auto* surface = new QWidget;
    navigator.push(surface, rootSurfaceRoute());
    EXPECT_EQ(surface->pos(), QPoint(0, 0));
    EXPECT_FALSE(home->isVisible());

    auto* page = new QWidget;
    QElapsedTimer clock;
    clock.start();
    navigator.push(page, nestedSurfaceRoute());
    // The page starts one full navigator width, 600, to the right and so is still out of view when
    // push() returns.
    EXPECT_EQ(page->x(), 600);
    // The surface beneath stays visible during the slide and is hidden once the page covers it.
    ASSERT_TRUE(waitUntil([&] { return page->x() == 0 && !surface->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 200);

    // The page may be deleted when its exit ends, so it is watched through a QPointer and either
    // outcome counts as gone.
    QPointer<QWidget> leaving = page;
    navigator.pop();
    EXPECT_TRUE(surface->isVisible());
    ASSERT_TRUE(waitUntil([&] { return leaving.isNull() || !leaving->isVisible(); }));
    // The clock has been running since before the push, so 450 ms covers both slides together.
    EXPECT_GE(clock.elapsed(), 450);

    navigator.popToFirst();
    // The first page counts towards the depth: home and surface make 2, and going back to the
    // first leaves 1.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_TRUE(home->isVisible());
}
