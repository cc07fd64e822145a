/*
 * Checks the home page's texts, key caps and clicks, and the timing of the surface navigator, on
 * real widgets. The home page gets its data from small coroutines in place of a backend, and its
 * results are awaited by polling, since they arrive after the widget is built. The navigator test
 * walks one stack from a first page up to a nested one and back, so each step depends on the one
 * before.
 */
#include "tarvelo/src/agent_home.h"
#include "tarvelo/src/capture_shortcut_scope.h"
#include "tarvelo/src/destination_row.h"
#include "tarvelo/src/surface_navigator.h"
#include "tests/support/async_wait.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvelo;
using tarvelo::testing::waitUntil;

namespace {

QCoro::Task<qint64> count(qint64 value) {
    co_return value;
}

// There is deliberately no entry for the Word Book, which lets the test check a row without caps.
QCoro::Task<QMap<QString, QString>> shortcuts() {
    co_return QMap<QString, QString>{{QStringLiteral("capture"), QStringLiteral("Alt+E")},
                                     {QStringLiteral("review"), QStringLiteral("Alt+R")}};
}

} // namespace

TEST(AgentHome, ShowsTheCountsAndCapsAndOpensTheRowsSurfaces) {
    QStringList opened;
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Inputs{
        .signedIn = true,
        .openSurface = [&](const QString& surface) { opened << surface; },
        .wordCount = [] { return count(5); },
        .dueCount = [] { return count(3); },
        .shortcuts = shortcuts,
    });
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    // The text appears only when both counts are in, so waiting for the whole string covers the
    // two of them.
    ASSERT_TRUE(waitUntil([&] {
        return home->statusText() == QStringLiteral("5 words kept   \u00b7   3 due today");
    }));
    ASSERT_TRUE(waitUntil([&] { return !home->row(QStringLiteral("review"))->caps().isEmpty(); }));
    // A shortcut is split at its plus signs, one cap for each key: "Alt+R" gives "Alt" and "R".
    EXPECT_EQ(home->row(QStringLiteral("review"))->caps(), (QStringList{"Alt", "R"}));
    // No shortcut for the Word Book: no caps; Settings always reads Ctrl and ",".
    EXPECT_TRUE(home->row(QStringLiteral("wordBook"))->caps().isEmpty());
    EXPECT_EQ(home->row(QStringLiteral("settings"))->caps(), (QStringList{"Ctrl", ","}));
    EXPECT_EQ(home->captureCaps(), (QStringList{"Alt", "E"}));
    // The display set on the scope replaces the caps that came from the shortcuts map.
    scope.setDisplay(QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(home->captureCaps(), (QStringList{"Ctrl", "Shift", "K"}));

    // A click anywhere in the row, its empty middle too.
    DestinationRow* wordBook = home->row(QStringLiteral("wordBook"));
    QTest::mouseClick(wordBook, Qt::LeftButton, {},
                      QPoint(wordBook->width() / 2, wordBook->height() / 2));
    EXPECT_EQ(opened, QStringList{QStringLiteral("wordBook")});

    // Signed out: the counts go and come back local, without a due part.
    home->setSignedIn(false, [] { return count(0); }, {});
    // The old counts must vanish at once, not when the new one arrives. After the events have run
    // the text is still empty, because a count of 0 words shows nothing.
    EXPECT_EQ(home->statusText(), QString());
    tarvelo::testing::drainEvents();
    EXPECT_EQ(home->statusText(), QString());
}

TEST(SurfaceNavigator, RootRoutesShowAtOnceNestedOnesSlideIn) {
    SurfaceNavigator navigator;
    navigator.resize(600, 400);
    auto* home = new QWidget;
    navigator.setFirst(home);
    navigator.show();

    auto* surface = new QWidget;
    // A root route has no slide: the surface is in place and the page below is hidden before any
    // event is processed.
    navigator.push(surface, rootSurfaceRoute());
    EXPECT_EQ(surface->pos(), QPoint(0, 0));
    EXPECT_FALSE(home->isVisible());

    auto* page = new QWidget;
    QElapsedTimer clock;
    // The clock starts before the push and is never restarted, so the later limit of 450 ms spans
    // both the push and the pop.
    clock.start();
    navigator.push(page, nestedSurfaceRoute());
    // The slide starts just outside the right edge, at the navigator's width of 600.
    EXPECT_EQ(page->x(), 600);
    ASSERT_TRUE(waitUntil([&] { return page->x() == 0 && !surface->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 200);

    // The navigator may delete the popped page, so the wait accepts either a cleared pointer or a
    // hidden widget.
    QPointer<QWidget> leaving = page;
    navigator.pop();
    // The page underneath has to show as soon as the pop starts, since the leaving page uncovers
    // it while sliding.
    EXPECT_TRUE(surface->isVisible());
    ASSERT_TRUE(waitUntil([&] { return leaving.isNull() || !leaving->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 450);

    navigator.popToFirst();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_TRUE(home->isVisible());
}
