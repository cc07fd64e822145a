/*
 * Checks what the user sees of an update check, driving a real checker against a local test
 * server. The checker emits changed() as a check starts and ends, and the presenter opens or
 * updates its message window from the checker's state. Checks the user asked for show progress and
 * any result; automatic ones show only a newer version. Opening a page is replaced by recording
 * its address, so no browser starts.
 */
#include "host_app/update/update_checker.h"
#include "host_app/update/update_result_presenter.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tests/support/async_wait.h"
#include "tests/support/label_checks.h"
#include "tests/support/route_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace tarvelo;
using tarvelo::testing::RouteServer;
using tarvelo::testing::waitUntil;

namespace {

// Declaration order matters: the checker takes the address of the defaults and the presenter
// refers to the checker, so each is built after what it uses and destroyed before it. The clock
// stands still, so no time passes between automatic checks.
class UpdateResultPresenterTest : public ::testing::Test {
protected:
    UpdateResultPresenterTest()
        : checker({[this] { return QString::fromStdString(server.baseUrl() + "/latest.json"); },
                   QVersionNumber(1, 4), &defaults, [] { return qint64(1'800'000'000'000); }})
        , presenter(checker, [this](const QUrl& url) { opened << url.toString(); }) {}

    // Strips the mnemonic ampersands and sorts, because both the markers and the order of a
    // message box's buttons depend on the platform. The window must exist when this is called.
    QStringList buttons() const {
        QStringList texts;
        for (const QAbstractButton* button : presenter.window()->buttons())
            texts << button->text().remove(QLatin1Char('&'));
        texts.sort();
        return texts;
    }

    RouteServer server;
    platform::MemoryUserDefaults defaults;
    host_app::UpdateChecker checker;
    QStringList opened;
    host_app::UpdateResultPresenter presenter;
};

} // namespace

TEST_F(UpdateResultPresenterTest, AskedCheckShowsProgressThenOffersTheReleasePage) {
    server.set("/latest.json", 200,
               R"({"version": "1.5.0", "page": "https://tarvelo.org/releases/1.5.0"})");
    checker.checkNow();
    // The checker emits changed() before checkNow() returns, so the window is there without
    // waiting for events.
    ASSERT_NE(presenter.window(), nullptr);
    EXPECT_TRUE(presenter.window()->isVisible());
    EXPECT_EQ(presenter.window()->windowTitle(), QStringLiteral("Tarvelo Updates"));
    EXPECT_EQ(presenter.window()->text(), QStringLiteral("Checking for updates…"));

    ASSERT_TRUE(waitUntil([&] { return !checker.isChecking(); }));
    EXPECT_EQ(presenter.window()->text(), QStringLiteral("Tarvelo 1.5.0 is available."));
    // Part of the text comes from the feed, so it must be shown literally rather than interpreted
    // as rich text.
    EXPECT_EQ(presenter.window()->textFormat(), Qt::PlainText);
    EXPECT_EQ(buttons(),
              (QStringList{QStringLiteral("Close"), QStringLiteral("Open release page")}));
    for (QAbstractButton* button : presenter.window()->buttons()) {
        if (button->text() == QStringLiteral("Open release page"))
            button->click();
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://tarvelo.org/releases/1.5.0")});
}

TEST_F(UpdateResultPresenterTest, AutomaticCheckSpeaksOnlyOfANewerVersion) {
    // 1.4.0 equals the running 1.4 once trailing zeros are dropped, so this counts as up to date.
    server.set("/latest.json", 200, R"({"version": "1.4.0"})");
    checker.checkAutomaticallyIfDue();
    ASSERT_TRUE(waitUntil([&] { return checker.outcome().has_value(); }));
    EXPECT_EQ(presenter.window(), nullptr) << "up to date, yet a window opened";

    // With the clock fixed, the time since the last check is 0 ms, less than a day. Without
    // removing the key the second check would be skipped.
    defaults.remove(host_app::UpdateChecker::kLastAutomaticCheckKey);
    server.set("/latest.json", 200, R"({"version": "2.0"})");
    checker.checkAutomaticallyIfDue();
    // Starting a check clears the old outcome at once, so this waits for the new answer and is not
    // satisfied by the first one.
    ASSERT_TRUE(waitUntil([&] { return checker.outcome().has_value(); }));
    ASSERT_NE(presenter.window(), nullptr);
    // The version appears as the feed wrote it, 2.0, although the comparison drops trailing zeros.
    EXPECT_EQ(presenter.window()->text(), QStringLiteral("Tarvelo 2.0 is available."));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("Close")}) << "no page, nothing to open";
}

TEST_F(UpdateResultPresenterTest, AFailedCheckSaysWhyInASentenceInTheAppsOwnWindow) {
    server.set("/latest.json", 500, "{}");
    checker.checkNow();
    ASSERT_TRUE(waitUntil([&] { return !checker.isChecking(); }));
    ASSERT_NE(presenter.window(), nullptr);
    EXPECT_TRUE(presenter.window()->isVisible());
    EXPECT_EQ(presenter.window()->text(),
              QStringLiteral("Couldn’t check for updates: the update server answered 500."));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("OK")});
    // Nothing of the system's own message box: no icon, no detail text, our words only.
    QStringList texts;
    // The search is recursive, so it also finds labels the message box made for itself; empty ones
    // show no words and are skipped.
    for (const QLabel* label : presenter.window()->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    EXPECT_EQ(texts, QStringList{presenter.window()->text()});
    // The window grew from its short first message to the whole of this one.
    QApplication::processEvents();
    EXPECT_EQ(tarvelo::testing::clippedLabels(*presenter.window()).join(u'\n').toStdString(), "");

    presenter.window()->buttons().first()->click();
    // The window may be deleted only once events run, so its disappearance is awaited.
    EXPECT_TRUE(waitUntil([&] { return presenter.window() == nullptr; }))
        << "the window closes and goes with its button";
}
