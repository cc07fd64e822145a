/*
 * Starts a host against the fixture's fake backend and points tree at its main window. launch
 * returns a value, which rules out ASSERT macros, so callers check the id for emptiness
 * themselves.
 */
#include "tests/e2e/fresh_machine.h"

namespace tarvelo::e2e {

QString FreshMachine::launch(HostProcess& host) {
    const QString window = launchAgainst(host, backend);
    EXPECT_FALSE(window.isEmpty()) << host.log().toStdString();
    tree = AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
    EXPECT_FALSE(tree.isNull()) << "the main window is not in the accessibility tree";
    return window;
}

void FreshMachine::expectText(const AccessibleObject& window, const QString& text) {
    QString seen;
    ASSERT_TRUE(waitForSpokenText(window, text, &seen)) << seen.toStdString();
}

} // namespace tarvelo::e2e
