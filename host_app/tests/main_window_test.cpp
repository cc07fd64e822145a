#include "capture_native/host/plugin/host_notifications.h"
#include "host_app/main_window.h"
#include "platform/notification_center/notification_center.h"
#include "tests/support/async_wait.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvelo;
using shell::MainWindow;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& name :
             {host::kHideSurfaceNotification, host::kShowOnboardingNotification}) {
            center.observe(name, &recorder,
                           [this](const platform::Notification& n) { posted << n.name; });
        }
        auto view = std::make_unique<QLineEdit>();
        rootView = view.get();
        window = std::make_unique<MainWindow>(std::move(view), center);
    }

    QAction* closeAction() const {
        for (QAction* action : window->actions()) {
            if (action->shortcut() == QKeySequence(QKeySequence::Close))
                return action;
        }
        return nullptr;
    }

    platform::NotificationCenter center;
    QObject recorder;
    QStringList posted;
    QPointer<QLineEdit> rootView;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, ClosingHidesTheWindowAndKeepsTheModulesView) {
    window->show();
    rootView->setText(QStringLiteral("typed before closing"));

    EXPECT_TRUE(window->close() == false) << "the close must be refused";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posted, QStringList{host::kHideSurfaceNotification});

    ASSERT_NE(closeAction(), nullptr) << "no Ctrl+W action";
    host::postSurfaceRequest(center, QStringLiteral("review"));
    ASSERT_TRUE(window->isVisible());
    closeAction()->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posted.size(), 2);

    host::postSurfaceRequest(center, QStringLiteral("wordBook"));
    EXPECT_TRUE(window->isVisible());
    ASSERT_FALSE(rootView.isNull());
    EXPECT_EQ(window->centralWidget(), rootView.data());
    EXPECT_EQ(rootView->text(), QStringLiteral("typed before closing"));
}

TEST_F(MainWindowTest, CtrlCommaAsksForTheSettingsSurface) {
    QStringList surfaces;
    center.observe(host::kShowSurfaceNotification, &recorder, [&](const platform::Notification& n) {
        surfaces << n.userInfo.value(QStringLiteral("surface")).toString();
    });
    QAction* settings = nullptr;
    for (QAction* action : window->actions()) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+,")))
            settings = action;
    }
    ASSERT_NE(settings, nullptr) << "no Ctrl+, action";
    EXPECT_EQ(settings->shortcutContext(), Qt::WindowShortcut);
    settings->trigger();
    settings->trigger();
    EXPECT_EQ(surfaces, (QStringList{"settings", "settings"}));
}

TEST_F(MainWindowTest, AShowRequestBringsItBackAtTheSizeItHad) {
    window->show();
    window->resize(900, 600);
    tarvelo::testing::drainEvents();
    center.post(host::kHideSurfaceNotification);
    ASSERT_FALSE(window->isVisible());

    host::postSurfaceRequest(center, QStringLiteral("settings"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(900, 600));
}

TEST_F(MainWindowTest, AHideFollowedAtOnceByAShowLeavesItShown) {
    window->show();
    center.post(host::kHideSurfaceNotification);
    host::postSurfaceRequest(center, QStringLiteral("review"));
    tarvelo::testing::drainEvents();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, AnOnboardingRequestPresentsItCentredThenAsksForOnboarding) {
    center.post(host::kRequestOnboardingNotification);

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(800, 720));
    const QRect available = window->screen()->availableGeometry();
    EXPECT_LE((window->geometry().center() - available.center()).manhattanLength(), 2);
    EXPECT_EQ(posted, QStringList{host::kShowOnboardingNotification});
}

TEST_F(MainWindowTest, CannotBeMadeSmallerThan640By440) {
    window->show();
    window->resize(300, 200);
    EXPECT_EQ(window->size(), QSize(640, 440));
}

TEST_F(MainWindowTest, KeepsItsOwnFrameWhateverTheViewWants) {
    auto large = std::make_unique<QWidget>();
    large->setMinimumSize(10, 10);
    large->resize(1500, 1200);
    MainWindow other(std::move(large), center);
    other.show();
    EXPECT_EQ(other.size(), QSize(720, 540));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Tarvelo"));
}

} // namespace
