#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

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
// The window that has the keyboard focus; "" when none has.
QString activeWindow();

// Runs xdotool with `arguments`; false when it failed.
bool xdotool(const QStringList& arguments);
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
// window, line by line from the top: the text darker than its ground, or the lighter.
QList<ScreenLine> readWindowText(const QString& windowId, TextShade shade = TextShade::DarkOnLight);
// The same for any area of the screen.
QList<ScreenLine> readScreenText(const QRect& area, TextShade shade = TextShade::DarkOnLight);
// The window's text, lines joined by line breaks, with curly quotes read as straight.
QString windowText(const QString& windowId);
// Waits until the window shows `text` (compared as windowText() gives it); false, and the
// last text read in `seen`, after the deadline.
bool waitForText(const QString& windowId, const QString& text, QString* seen = nullptr,
                 std::chrono::milliseconds deadline = std::chrono::seconds(20));
// Clicks the middle of the first place the window shows `text` (one or more words of a
// line, dark or light) once it shows it; false when it still does not after the deadline.
bool clickText(const QString& windowId, const QString& text,
               std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Clicks the first line read that ends with `ending`: a field's placeholder, whose lighter,
// smaller letters often lose their first ones to the recogniser.
bool clickLineEndingWith(const QString& windowId, const QString& ending);

// The largest dark fill in `area` of the screen: the pixels whose whole neighbourhood is
// dark, so the strokes of dark text drop out and a filled button stays.
std::optional<QRect> filledArea(const QRect& area);
// Clicks the filled button showing `text` (light words on a dark ground) in the part of the
// window that `around` gives for the line beginning `anchor`, as a person finds a button by
// the text next to it. The recogniser passes over such a button in the whole window, so the
// button's fill is found first and its inside read on its own.
bool clickButtonNear(const QString& windowId, const QString& anchor, const QString& text,
                     const std::function<QRect(const QRect& line, const QRect& window)>& around);
// The button at the end of the line's row: a banner's.
bool clickButtonBeside(const QString& windowId, const QString& anchor, const QString& text);
// The button under the line, up to the window's right edge: a dialog's.
bool clickButtonBelow(const QString& windowId, const QString& anchor, const QString& text);

// In the open shortcut recorder: presses `keys` ("ctrl+shift+k"), waits until the recorder
// shows `display` ("Ctrl+Shift+K") and clicks Save; false when it never showed it.
bool recordShortcut(const QString& windowId, const QString& keys, const QString& display);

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
