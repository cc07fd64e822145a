#pragma once

#include "platform/appearance/appearance.h"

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
    for (const QChar ch : text)
        pressKey(target, ch.isLetter() ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                 QString(ch));
}

inline void mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void click(QWidget* target, std::optional<QPoint> at = std::nullopt) {
    const QPoint point = at.value_or(target->rect().center());
    mouse(target, QEvent::MouseButtonPress, point);
    mouse(target, QEvent::MouseButtonRelease, point);
}

inline void doubleClick(QWidget* target, QPoint at) {
    mouse(target, QEvent::MouseButtonPress, at);
    mouse(target, QEvent::MouseButtonRelease, at);
    mouse(target, QEvent::MouseButtonDblClick, at);
    mouse(target, QEvent::MouseButtonRelease, at);
}

// An appearance that stays as the test sets it.
class FixedAppearance : public platform::Appearance {
public:
    bool dark = false;
    void apply(platform::AppearanceMode) override {}
    platform::AppearanceMode mode() const override { return platform::AppearanceMode::System; }
    bool isDark() const override { return dark; }
};

} // namespace tarvelo::testing
