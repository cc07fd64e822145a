/*
 * Builds Qt key and mouse events and hands them straight to a widget with sendEvent, so its
 * handlers have run by the time a helper returns. Typing goes through pressKey, clicks and double
 * clicks through mouse, and positions are in the target's own coordinates.
 */
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tarvelo::testing {

// Real key and mouse events, delivered the way the window system would.
inline void pressKey(QWidget* target, int key, const QString& text = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

inline void typeText(QWidget* target, const QString& text) {
    // Qt's codes for Latin letters are those of the capitals, so "a" is sent as Qt::Key_A with the
    // text "a". A digit such as "1" goes out as Key_unknown, and only its text tells what was
    // typed.
    for (const QChar ch : text)
        pressKey(target, ch.isLetter() ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                 QString(ch));
}

inline void mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const QPointF point(at);
    // The held buttons describe the state after the event, so a release names the left button but
    // holds none.
    QMouseEvent event(type, point, target->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// At the target's centre.
inline void mouse(QWidget* target, QEvent::Type type) {
    mouse(target, type, target->rect().center());
}

inline void click(QWidget* target, QPoint at) {
    mouse(target, QEvent::MouseButtonPress, at);
    mouse(target, QEvent::MouseButtonRelease, at);
}

inline void click(QWidget* target) {
    click(target, target->rect().center());
}

// Qt reports the second press of a double click as MouseButtonDblClick, in place of another
// MouseButtonPress.
inline void doubleClick(QWidget* target, QPoint at) {
    mouse(target, QEvent::MouseButtonPress, at);
    mouse(target, QEvent::MouseButtonRelease, at);
    mouse(target, QEvent::MouseButtonDblClick, at);
    mouse(target, QEvent::MouseButtonRelease, at);
}

} // namespace tarvelo::testing
