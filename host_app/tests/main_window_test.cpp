/*
 * Checks that the main window hides rather than closes, keeps the view it was given, and manages
 * its own size and place. Closing runs through the notification center: the window refuses the
 * close and posts a notification, and an observer in the fixture does the hiding. The tests then
 * bring the window back and compare its state with what it was before.
 */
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
using host_app::MainWindow;

namespace {

// Members are destroyed in reverse order, so the window goes before the center, the recorder and
// the list that its notifications reach.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records the names posted, in order, so that tests can tell a notification from a mere
        // change of visibility.
        for (const QString& name :
             {host::kHideSurfaceNotification, host::kShowOnboardingNotification}) {
            center.observe(name, &recorder,
                           [this](const platform::Notification& n) { posted << n.name; });
        }
        // As the application delegate does.
        center.observe(host::kHideSurfaceNotification, &recorder,
                       [this](const platform::Notification&) { window->hide(); });
        auto view = std::make_unique<QLineEdit>();
        // Taken before the view is moved into the window. As a QPointer it turns null if the
        // window ever deletes the view, which the closing test relies on.
        rootView = view.get();
        window = std::make_unique<MainWindow>(std::move(view), center);
    }

    // Finds the action by its shortcut, not its text. The result is null when the window has no
    // such action, so callers assert on it before triggering.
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

    // QWidget::close() returns false when the close event is ignored.
    EXPECT_TRUE(window->close() == false) << "the close must be refused";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posted, QStringList{host::kHideSurfaceNotification});

    ASSERT_NE(closeAction(), nullptr) << "no Ctrl+W action";
    window->bringToFront();
    ASSERT_TRUE(window->isVisible());
    closeAction()->trigger();
    EXPECT_FALSE(window->isVisible());
    // One notification from close() and one from the action: both ways of closing take the same
    // path, and neither posts twice.
    EXPECT_EQ(posted.size(), 2);

    window->bringToFront();
    EXPECT_TRUE(window->isVisible());
    ASSERT_FALSE(rootView.isNull());
    EXPECT_EQ(window->centralWidget(), rootView.data());
    EXPECT_EQ(rootView->text(), QStringLiteral("typed before closing"));
}

TEST_F(MainWindowTest, PresentingShowsItAtTheFirstRunSizeCentred) {
    window->present();

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(800, 720));
    const QRect available = window->screen()->availableGeometry();
    // The Manhattan length adds the x and y offsets. The allowance of 2 covers the rounding of
    // QRect::center() to whole pixels.
    EXPECT_LE((window->geometry().center() - available.center()).manhattanLength(), 2);
}

TEST_F(MainWindowTest, PresentingAgainKeepsThePlaceAndSizeThePersonGaveIt) {
    window->present();
    // Off centre and unlike the first-run 800 by 720, yet above the 640 by 440 minimum, so a
    // second centring or resizing by present() would show.
    const QRect moved(window->geometry().topLeft() - QPoint(40, 30), QSize(900, 660));
    window->setGeometry(moved);
    window->hide();
    window->present();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), moved);
}

TEST_F(MainWindowTest, CannotBeMadeSmallerThan640By440) {
    window->show();
    window->resize(300, 200);
    EXPECT_EQ(window->size(), QSize(640, 440));
}

TEST_F(MainWindowTest, KeepsItsOwnFrameWhateverTheViewWants) {
    auto large = std::make_unique<QWidget>();
    // The view's minimum lies below the window's and its size above the first-run size, so
    // adopting either would change the result.
    large->setMinimumSize(10, 10);
    large->resize(1500, 1200);
    MainWindow other(std::move(large), center);
    other.show();
    EXPECT_EQ(other.size(), QSize(800, 720));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Tarvelo"));
}

} // namespace
