#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>

namespace tarvelo::e2e {

// What a person does and sees on the test's X display, for tests that drive the real host.

// Writes the host's user defaults before it starts, in the file it reads.
void seedUserDefaults(const QVariantMap& values);

// The first visible window whose title matches `titlePattern` (a regular expression, as
// xdotool reads it), once there is one; "" after the deadline.
QString waitForWindow(const QString& titlePattern,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20));
// Every visible window whose title matches, in stacking order.
QStringList visibleWindows(const QString& titlePattern);
QRect windowGeometry(const QString& windowId);
// The X id of the window on top under `screenPoint`, where the pointer is moved; empty when
// xdotool cannot tell.
QString windowAt(const QPoint& screenPoint);
// A visible window of Tarvelo's other than `mainWindow`, wider than a tray panel: the
// overlay, once it shows; "" (and a test failure) after the deadline.
QString waitForOverlay(const QString& mainWindow,
                       std::chrono::milliseconds deadline = std::chrono::seconds(20));
// The overlay as waitForOverlay finds it; "" after the deadline, no test failure.
QString overlayWithin(const QString& mainWindow, std::chrono::milliseconds deadline);
// The window that has the keyboard focus; "" when none has.
QString activeWindow();

// Runs xdotool with `arguments`; false when it failed.
bool xdotool(const QStringList& arguments);
// Whether the window tells the window manager an icon of its own (_NET_WM_ICON).
bool windowHasIcon(const QString& windowId);
// "alt+e", "Return".
bool pressKeys(const QString& keys);
// Types `text` into the focused widget, key by key.
bool typeText(const QString& text);
bool movePointer(const QPoint& screenPoint);
bool clickAt(const QPoint& screenPoint);

// One line of text read off the screen, with each word's rectangle on the screen.
struct ScreenLine {
    QString text;
    QRect rect;
    QList<QPair<QString, QRect>> words;
};

enum class TextShade { DarkOnLight, LightOnDark };

// The text of the window as the project's own recogniser reads it from a grab of the
// window, line by line from the top: the text darker than its ground, or the lighter. Only
// for where a word is drawn, as the capture itself sees it; controls and their labels are
// read through the accessibility tree.
QList<ScreenLine> readWindowText(const QString& windowId, TextShade shade = TextShade::DarkOnLight);
// The same for any area of the screen.
QList<ScreenLine> readScreenText(const QRect& area, TextShade shade = TextShade::DarkOnLight);

// A word the module keeps in its local store, with its sentences.
struct StoredWord {
    QString surfaceUnit;
    QStringList contexts;
};
// The active words of the module's local store, newest first; empty when there is none.
QList<StoredWord> readLocalStore();
// The module's data folder.
QString moduleFolder();

} // namespace tarvelo::e2e
