#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

struct _AtspiAccessible;

namespace tarvelo::e2e {

// The host's windows as a screen reader reads them: through the accessibility bus of the
// test's session (tests/support/with_accessibility_bus.sh). Every read asks the host afresh;
// nothing is cached. Main thread; calls block up to 20 s while the host answers.

// One object of the tree: a window, a control, a label.
class AccessibleObject {
public:
    AccessibleObject() = default;
    // Takes over one reference to `object`.
    explicit AccessibleObject(_AtspiAccessible* object);

    bool isNull() const { return !_object; }
    // "push button", "check box", "text", "label", "dialog", "alert", "frame", …
    QString role() const;
    QString name() const;
    QString description() const;
    // A text field's contents; "" for other objects.
    QString text() const;
    // On the screen, in the display's pixels.
    QRect extents() const;
    bool isShowing() const;
    bool isEnabled() const;
    bool isChecked() const;
    bool isFocused() const;
    QStringList actions() const;
    // Runs the named accessible action ("Press", "Toggle"); false when it has none such.
    bool doAction(const QString& action) const;
    QList<AccessibleObject> children() const;
    AccessibleObject parent() const;
    qint64 processId() const;
    _AtspiAccessible* raw() const { return _object.get(); }
    // The same object of the host: the bus gives each one object here.
    bool operator==(const AccessibleObject& other) const { return raw() == other.raw(); }

private:
    std::shared_ptr<_AtspiAccessible> _object;
};

// How a control is meant: its role and its name, compared as a person reads them (case,
// runs of spaces and curly against straight quotes aside). An empty role matches any.
struct ControlQuery {
    QString role;
    QString name;
};

inline ControlQuery button(const QString& name) {
    return {QStringLiteral("push button"), name};
}
inline ControlQuery field(const QString& name) {
    return {QStringLiteral("text"), name};
}

// Whether `said` reads as `wanted`, or contains it when `partly`.
bool readsAs(const QString& said, const QString& wanted, bool partly = false);

// The accessibility tree of one process of the host.
// Popups (the tray panel) are no child of the application in the tree: a screen reader
// learns of them as they show. This hears of every window that shows from its first call on,
// for the rest of the test: call it before a host starts, whose toolkit then knows from the
// start that someone listens. Main thread.
void watchShownWindows();

// The tree of one process of the host; its popups are those watchShownWindows() heard of.
class AccessibleApp {
public:
    explicit AccessibleApp(qint64 processId);

    // The application's node once it joined the bus; null after the deadline, which is
    // generous: on a loaded machine the host joins late.
    AccessibleObject application(std::chrono::milliseconds deadline = std::chrono::seconds(40));
    // Its showing top-level windows titled `title`, popups last.
    QList<AccessibleObject> windows(const QString& title);
    // The first showing window titled `title` once there is one; null after the deadline.
    AccessibleObject waitForWindow(const QString& title,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(40));

private:
    qint64 _processId;
    AccessibleObject _application;
};

// The showing objects under `root`, depth first, `root` itself included.
QList<AccessibleObject> showingDescendants(const AccessibleObject& root);
// The first showing object under `root` that `query` names; null when none does.
AccessibleObject findControl(const AccessibleObject& root, const ControlQuery& query);
// The same once there is one; null after the deadline.
AccessibleObject waitForControl(const AccessibleObject& root, const ControlQuery& query,
                                std::chrono::milliseconds deadline = std::chrono::seconds(20));

// The showing controls within `root`'s extents that a person can use but a screen reader
// cannot name (a button, a check box, a field, a list or menu item without a name), as
// "role at x,y"; empty when every one is named.
QStringList unnamedControls(const AccessibleObject& root);

// Fails the test when a control under `root` has no name, saying which and where.
#define EXPECT_ALL_CONTROLS_NAMED(root)                                                            \
    EXPECT_EQ(::tarvelo::e2e::unnamedControls(root).join(u'\n').toStdString(), "")                 \
        << "unnamed controls on:\n"                                                                \
        << ::tarvelo::e2e::spokenText(root).toStdString()

// What the showing objects under `root` say, one a line: each one's name, then its text or
// description where it has one. Curly quotes read as straight.
QString spokenText(const AccessibleObject& root);
// Waits until `root` says `text` (in one object's line, as readsAs() compares); false, and
// what it said last in `seen`, after the deadline.
bool waitForSpokenText(const AccessibleObject& root, const QString& text, QString* seen = nullptr,
                       std::chrono::milliseconds deadline = std::chrono::seconds(20));
// Waits until `root` no longer says `text`; false after the deadline.
bool waitForSpokenTextGone(const AccessibleObject& root, const QString& text,
                           std::chrono::milliseconds deadline = std::chrono::seconds(20));

} // namespace tarvelo::e2e
