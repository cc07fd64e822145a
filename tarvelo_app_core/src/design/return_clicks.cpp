/*
 * Turns an unmodified Return or Enter press into a click through an event filter that is also a
 * child of its button, so both go together.
 */
#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace tarvelo::app_core::design {
namespace {

class ReturnClicks : public QObject {
public:
    explicit ReturnClicks(QAbstractButton* button)
        : QObject(button)
        , _button(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != _button || event->type() != QEvent::KeyPress)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        // Enter on the number pad arrives with KeypadModifier set, which must not count as a held
        // key.
        const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
        if (!enter || held != Qt::NoModifier || key.isAutoRepeat() || !_button->isEnabled())
            return false;
        // The key is consumed after the click, so no parent acts on it too.
        _button->click();
        return true;
    }

private:
    QAbstractButton* _button;
};

} // namespace

void clickOnReturn(QAbstractButton* button) {
    button->installEventFilter(new ReturnClicks(button));
}

} // namespace tarvelo::app_core::design
