/*
 * Tests the modal host, the snack bar host and the real hide timer against live Qt widgets. The
 * fixture opens an active window and puts both hosts over one root; present() starts a dialog and
 * stores its answer in `result` and `finished`, which the tests wait on. Snack bar timing runs on
 * a fake timer moved on by hand, while the QtHideTimer test waits in real time. Dialog answers
 * arrive through a coroutine task, so a test waits for `finished` before it reads `result`.
 */
#include "tarvelo/src/surface_hosts/fake_hide_timer.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/snack_bar_host.h"
#include "tests/support/async_wait.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using tarvelo::FakeHideTimer;
using tarvelo::HideTimer;
using tarvelo::ModalHost;
using tarvelo::QtHideTimer;
using tarvelo::SnackBarHost;
using tarvelo::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

// A window like the main one: a Ctrl+W action of its own, a root widget with a text field,
// and both hosts over the root.
class SurfaceHostsTest : public ::testing::Test {
protected:
    SurfaceHostsTest() {
        window.resize(640, 480);
        // Counts how often the window's own Ctrl+W fires, which shows whether a dialog kept the
        // key to itself.
        auto* close = new QAction(&window);
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        close->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(close, &QAction::triggered, [this] { ++windowCloses; });
        window.addAction(close);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        behind = new QLineEdit(root);
        behind->move(10, 10);
        window.show();
        window.activateWindow();
        // Focus and window shortcuts need an active window. EXPECT is used because the fatal
        // ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Gives the focus a known place to return to once a dialog closes.
        behind->setFocus();
    }

    // A dialog with a field, presented; the result lands in `result`.
    QLineEdit* present() {
        auto* dialog = new QWidget;
        dialog->setFixedSize(200, 120);
        auto* field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("dialogField"));
        // A QPointer, so it turns null when the dialog is deleted and a test can watch for that.
        shown = dialog;
        // Held in the fixture, so the task outlives this function while the dialog is still open.
        task = std::make_unique<QCoro::Task<std::optional<QVariant>>>(modals.present(dialog));
        task->then([this](std::optional<QVariant> value) {
            result = std::move(value);
            finished = true;
        });
        return field;
    }

    bool waitFinished() {
        return waitUntil([this] { return finished; });
    }

    // Declared first and so destroyed last: both hosts are gone before the window deletes the
    // root. In the other order the root would delete the snack bar host as its child although it
    // is a member here.
    QWidget window;
    // Created without a parent so the hosts below can be built on it; the constructor body then
    // puts it into the window's layout.
    QWidget* root = new QWidget;
    QLineEdit* behind;
    ModalHost modals{root};
    // Owned by the snack bars; moved on by the tests.
    FakeHideTimer* hideTimer = new FakeHideTimer;
    // Takes ownership of the fake, so `hideTimer` is valid only as long as this host.
    SnackBarHost snackBars{root, std::unique_ptr<HideTimer>(hideTimer)};
    int windowCloses = 0;
    QPointer<QWidget> shown;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> task;
    std::optional<QVariant> result;
    bool finished = false;
};

} // namespace

TEST_F(SurfaceHostsTest, ADialogClosedWithAValueAnswersItAndGoesAway) {
    QLineEdit* field = present();
    ASSERT_TRUE(modals.isPresenting());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The tolerance absorbs integer rounding: a dialog 200 wide centred in 640 starts at 220, and
    // its rect's centre is 99, which gives 319 against 320.
    const QPoint centre = shown->mapTo(root, shown->rect().center());
    EXPECT_NEAR(centre.x(), root->width() / 2, 2);
    EXPECT_NEAR(centre.y(), root->height() / 2, 2);

    modals.close(shown, QStringLiteral("saved"));
    ASSERT_TRUE(waitFinished());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toString(), QStringLiteral("saved"));
    EXPECT_FALSE(modals.isPresenting());
    // Deferred deletions can be held back while a test runs its own waiting loop, so they are
    // delivered explicitly on each try.
    EXPECT_TRUE(waitUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown.isNull();
    }));
    EXPECT_EQ(QApplication::focusWidget(), behind);
}

TEST_F(SurfaceHostsTest, ClosingLeavesTheFocusWithASurfaceThatTookItMeanwhile) {
    // Another widget takes the focus while the dialog is open, so closing must not hand it back to
    // `behind`.
    present();
    auto* surface = new QLineEdit(root);
    surface->show();
    surface->setFocus();
    modals.close(shown);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(QApplication::focusWidget(), surface);
}

TEST_F(SurfaceHostsTest, AClickOutsideTheDialogCancelsItAndOneInsideDoesNot) {
    present();
    QWidget* barrier = shown->parentWidget();
    // The dialog's geometry is in the barrier's coordinates, so this point suits childAt(). The
    // click goes to the innermost widget there, as a real one would.
    const QPoint inside = shown->geometry().center();
    QTest::mouseClick(barrier->childAt(inside) ? barrier->childAt(inside) : shown.data(),
                      Qt::LeftButton);
    // A cancellation could arrive through the event loop, so pending events run before the dialog
    // is checked as still open.
    tarvelo::testing::drainEvents();
    EXPECT_TRUE(modals.isPresenting());

    // The corner lies well outside the centred 200 by 120 dialog. An empty result is what tells a
    // cancelled dialog from one closed with a value.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitFinished());
    EXPECT_FALSE(result);
}

TEST_F(SurfaceHostsTest, EscapeAndCtrlWCancelWithoutReachingTheWindowOrTheWidgetsBehind) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier},
                          {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds share the fixture, and a flag left over from Escape would let the Ctrl+W
        // round pass without waiting.
        finished = false;
        QLineEdit* field = present();
        // Keys typed while the dialog shows stay out of the field behind it.
        behind->clear();
        // Sent straight to the field behind, without regard to the focus, so it stays empty only
        // if the key is stopped on the way.
        QTest::keyClicks(behind, QStringLiteral("x"));
        EXPECT_EQ(behind->text(), QString());
        QTest::keyClick(field, c.key, c.modifiers);
        ASSERT_TRUE(waitFinished());
        EXPECT_FALSE(result);
        EXPECT_EQ(windowCloses, 0);
    }
    // With no dialog, Ctrl+W is the window's again.
    QTest::keyClick(root, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(windowCloses, 1);
}

TEST_F(SurfaceHostsTest, DialogsStackAndTheKeysCloseTheTopOneFirst) {
    present();
    QPointer<QWidget> first = shown;
    // Moved out because the second present() assigns `task` again. The first dialog's fixture
    // callback stays attached, so `finished` alone cannot tell which dialog ended; `firstFinished`
    // does.
    auto firstTask = std::move(task);
    bool firstFinished = false;
    firstTask->then([&](std::optional<QVariant>) { firstFinished = true; });
    finished = false;
    QLineEdit* field = present();
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(waitFinished());
    EXPECT_FALSE(firstFinished);
    EXPECT_EQ(modals.topDialog(), first.data());
    modals.cancel();
    EXPECT_TRUE(waitUntil([&] { return firstFinished; }));
}

TEST_F(SurfaceHostsTest, AHostThatGoesCancelsItsDialogs) {
    auto host = std::make_unique<ModalHost>(root);
    auto dialogTask = host->present(new QWidget);
    bool done = false;
    // Starts with a value, so the final check proves that the callback ran and replaced it with
    // none.
    std::optional<QVariant> answer = QVariant(1);
    dialogTask.then([&](std::optional<QVariant> value) {
        answer = value;
        done = true;
    });
    host.reset();
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(answer);
}

TEST_F(SurfaceHostsTest, ASnackBarActionRunsOnceAndTakesTheMessageAway) {
    int undone = 0;
    snackBars.show(QStringLiteral("Deleted “fox” — it’s in Recently deleted."),
                   SnackBarHost::Action{QStringLiteral("Undo"), [&] { ++undone; }},
                   SnackBarHost::Lifetime::lingers);
    ASSERT_EQ(snackBars.shownText(), QStringLiteral("Deleted “fox” — it’s in Recently deleted."));
    QWidget* button = snackBars.actionButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    // The click must run the action exactly once and leave no message, which covers both halves of
    // the button's callback.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(snackBars.shownText());
}

TEST_F(SurfaceHostsTest, ASnackBarHidesItselfOrIsClosedAndANewOneReplacesIt) {
    snackBars.show(QStringLiteral("Synced 2 words to your account."));
    snackBars.show(QStringLiteral("Synced 3 words to your account."));
    EXPECT_EQ(snackBars.shownText(), QStringLiteral("Synced 3 words to your account."));
    // Tests the limit from both sides: at 3999 ms the message still shows, one more millisecond
    // takes it away.
    hideTimer->advance(SnackBarHost::kAutoHide - 1ms);
    EXPECT_TRUE(snackBars.shownText());
    hideTimer->advance(1ms);
    EXPECT_FALSE(snackBars.shownText());

    // One that offers to undo stays longer, yet goes by itself too, or when closed.
    snackBars.show(QStringLiteral("Deleted “fox” — it’s in Recently deleted."),
                   SnackBarHost::Action{QStringLiteral("Undo"), [] {}},
                   SnackBarHost::Lifetime::lingers);
    // At 4300 ms an ordinary message would be gone, while a lingering one has until 10000 ms.
    hideTimer->advance(SnackBarHost::kAutoHide + 300ms);
    EXPECT_TRUE(snackBars.shownText());
    ASSERT_TRUE(snackBars.hidesIn());
    EXPECT_LE(*snackBars.hidesIn(), SnackBarHost::kLinger);
    QWidget* close = snackBars.closeButton();
    ASSERT_TRUE(close && close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(snackBars.shownText());
}

TEST(QtHideTimer, ExpiresOnceAfterItsTimeAndAStartReplacesTheOneBefore) {
    QtHideTimer timer;
    QStringList expired;
    // Ten seconds is far longer than the test runs, so "first" could only show up if the next
    // start failed to replace it. The check for more than 5 s leaves room for a slow machine.
    timer.start(10s, [&] { expired << QStringLiteral("first"); });
    ASSERT_TRUE(timer.remaining());
    EXPECT_GT(*timer.remaining(), 5s);
    timer.start(20ms, [&] { expired << QStringLiteral("second"); });
    ASSERT_TRUE(waitUntil([&] { return !expired.isEmpty(); }));
    // Waits beyond another 20 ms period, so a timer that repeated would add a second entry.
    QTest::qWait(50);
    EXPECT_EQ(expired, QStringList{QStringLiteral("second")});
    EXPECT_FALSE(timer.remaining());

    timer.start(20ms, [&] { expired << QStringLiteral("stopped"); });
    // Stopped before control returns to the event loop, so the callback has had no chance to run.
    timer.stop();
    QTest::qWait(50);
    EXPECT_EQ(expired, QStringList{QStringLiteral("second")});
}
