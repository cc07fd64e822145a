/*
 * Gives self-drawn widgets an accessible interface with a chosen role and a press action.
 * Registration stores both in a map keyed by the widget; when Qt asks for an interface, the
 * factory looks the object up there and builds one from the entry. The entry goes when the widget
 * is destroyed.
 */
#include "tarvelo_app_core/src/design/accessible_control.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace tarvelo::app_core::design {
namespace {

struct Control {
    QAccessible::Role role;
    std::function<void()> press;
};

QHash<const QObject*, Control>& controls() {
    static QHash<const QObject*, Control> registered;
    return registered;
}

class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget* widget, const Control& control)
        : QAccessibleWidget(widget, control.role)
        , _press(control.press) {}

    QString text(QAccessible::Text t) const override {
        QString said = QAccessibleWidget::text(t);
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        // A drop-down is named by what it chooses, by its caller; its value is what it shows.
        if (role() == QAccessible::ComboBox)
            return t == QAccessible::Value && button ? button->text() : said;
        if (t == QAccessible::Name && said.isEmpty() && button)
            said = button->text();
        return said;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            state.checkable = button->isCheckable();
            state.checked = button->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override {
        // A disabled widget offers no action, and doAction() checks this list, so a request that
        // comes too late does nothing.
        if (!_press || !widget()->isEnabled())
            return {};
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        if (button && button->isCheckable())
            return {pressAction(), toggleAction()};
        return {pressAction()};
    }

    void doAction(const QString& action) override {
        if (!actionNames().contains(action))
            return;
        // The press may take the widget, and this interface with it, away.
        const std::function<void()> press = _press;
        press();
    }

private:
    std::function<void()> _press;
};

QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    const auto found = controls().constFind(object);
    // Null tells Qt that this factory doesn't handle the object, and it goes on to its other ones.
    if (found == controls().constEnd() || !object->isWidgetType())
        return nullptr;
    return new AccessibleControl(static_cast<QWidget*>(object), *found);
}

} // namespace

void makeAccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press) {
    // The static initialiser runs once, so the factory is installed a single time however many
    // widgets register.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    controls().insert(widget, Control{role, std::move(press)});
    // Without this, a later object at the same address would inherit the old role and action. The
    // pointer serves only as a key here and is not dereferenced.
    QObject::connect(widget, &QObject::destroyed, [widget] { controls().remove(widget); });
}

} // namespace tarvelo::app_core::design
