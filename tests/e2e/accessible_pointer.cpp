#include "tests/e2e/accessible_pointer.h"

#include "tests/e2e/desktop.h"
#include "tests/support/async_wait.h"

#include <QDeadlineTimer>
#include <QRegion>
#include <QThread>

namespace tarvelo::e2e {

namespace {

// What of `control` its scrolled page and its window show: its extents cut by every
// ancestor's.
QRect visiblePart(const AccessibleObject& control) {
    QRect visible = control.extents();
    for (AccessibleObject above = control.parent(); !above.isNull() && visible.isValid();
         above = above.parent()) {
        const QString role = above.role();
        if (role == QLatin1String("application") || role == QLatin1String("desktop frame"))
            break;
        const QRect extents = above.extents();
        if (extents.isValid())
            visible &= extents;
    }
    return visible;
}

// Whether `object` is `above` or lies under it.
bool within(AccessibleObject object, const AccessibleObject& above) {
    for (; !object.isNull(); object = object.parent()) {
        if (object == above)
            return true;
        if (object.role() == QLatin1String("application"))
            return false;
    }
    return false;
}

// Where a click reaches `control`: its visible part less what the snack bars, banners and
// dialogs drawn over it hide; the largest piece left, or none.
QRect clickablePart(const AccessibleObject& root, const AccessibleObject& control) {
    QRegion open(visiblePart(control));
    for (const AccessibleObject& object : showingDescendants(root)) {
        const QString role = object.role();
        if ((role == QLatin1String("alert") || role == QLatin1String("dialog")) &&
            !within(control, object))
            open -= object.extents();
    }
    QRect largest;
    for (const QRect& piece : open) {
        if (piece.width() * piece.height() > largest.width() * largest.height())
            largest = piece;
    }
    return largest;
}

// The window `control` lies in: its ancestor just below the application.
AccessibleObject windowOf(const AccessibleObject& control) {
    AccessibleObject window = control;
    for (AccessibleObject above = control.parent();
         !above.isNull() && above.role() != QLatin1String("application"); above = above.parent())
        window = above;
    return window;
}

// Whether `window` (or the frame a window manager put round it) is the one on top at `point`:
// no other window, such as a card still closing, lies over it there.
bool onTopAt(const QPoint& point, const AccessibleObject& window) {
    const QString top = windowAt(point);
    return top.isEmpty() || windowGeometry(top).contains(window.extents().adjusted(1, 1, -1, -1));
}

} // namespace

bool scrollIntoView(const AccessibleObject& root, const AccessibleObject& control) {
    const QRect page = root.extents();
    for (int turn = 0; turn < 40; ++turn) {
        const QRect whole = control.extents();
        const QRect shown = visiblePart(control);
        // Whole, or as much as its page can show.
        if (shown.isValid() && (shown == whole || shown.height() >= page.height() / 2))
            return true;
        if (!movePointer(page.center()))
            return false;
        const bool below = whole.center().y() > page.center().y();
        xdotool({QStringLiteral("click"), below ? QStringLiteral("5") : QStringLiteral("4")});
        QThread::msleep(50);
    }
    return false;
}

bool clickControl(const AccessibleObject& root, const ControlQuery& query, QString* why,
                  std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = reason + QStringLiteral("\nthe window says:\n") + spokenText(root);
        return false;
    };
    while (true) {
        const AccessibleObject control = findControl(root, query);
        if (!control.isNull() && control.isEnabled() && scrollIntoView(root, control)) {
            // Still for a moment: an animation or a layout pass no longer moves it.
            const QRect before = control.extents();
            QThread::msleep(150);
            testing::drainEvents();
            const QRect after = clickablePart(root, control);
            if (after.isValid() && control.extents() == before &&
                onTopAt(after.center(), windowOf(control)))
                return clickAt(after.center()) || fail(QStringLiteral("xdotool could not click"));
        }
        if (timer.hasExpired())
            return fail(control.isNull()
                            ? QStringLiteral("no %1 named \"%2\"").arg(query.role, query.name)
                            : QStringLiteral("the %1 \"%2\" never stood still, enabled, in view "
                                             "and uncovered")
                                  .arg(query.role, query.name));
        QThread::msleep(100);
        testing::drainEvents();
    }
}

} // namespace tarvelo::e2e
