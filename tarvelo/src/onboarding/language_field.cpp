/*
 * Paints a rounded one-line field and opens a popup menu of choices beneath it. The caller fills
 * it through setChoices; a click or the accessible action rebuilds the menu from the stored list,
 * and picking an entry passes its value to the callback. A pick does not change the field's own
 * text or stored check marks, so the caller has to call setChoices again to show the new state.
 */
#include "tarvelo/src/onboarding/language_field.h"

#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/return_clicks.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

namespace tarvelo::onboarding {

LanguageField::LanguageField(const app_core::design::OnboardingPalette& palette, QColor frame,
                             const QString& toolTip, std::function<void(const QString&)> onChosen,
                             QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette)
    , _frame(frame)
    , _onChosen(std::move(onChosen)) {
    // Read as a drop-down whose value is the language shown; its caller names it.
    app_core::design::makeAccessibleControl(this, QAccessible::ComboBox, [this] { openMenu(); });
    app_core::design::clickOnReturn(this);
    setToolTip(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFont(palette.chrome(14).font);
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

void LanguageField::setChoices(const QString& shown, QList<Choice> choices) {
    setText(shown);
    _choices = std::move(choices);
    updateGeometry();
    update();
}

QMenu* LanguageField::openMenu() {
    // The earlier menu takes its action group and actions with it, so each opening shows the
    // current choices; on the first opening the pointer is null and the delete does nothing.
    delete _menu;
    _menu = new QMenu(this);
    // As wide as the field it drops from; one choice of many, so marked as a radio item.
    _menu->setMinimumWidth(width());
    auto* group = new QActionGroup(_menu);
    group->setExclusive(true);
    for (const Choice& choice : std::as_const(_choices)) {
        QAction* action = _menu->addAction(choice.label);
        group->addAction(action);
        action->setCheckable(true);
        action->setChecked(choice.checked);
        // Captured by value, since setChoices may replace the list while the menu is open.
        const QString value = choice.value;
        connect(action, &QAction::triggered, this, [this, value] { _onChosen(value); });
    }
    _menu->popup(mapToGlobal(QPoint(0, height())));
    return _menu;
}

QSize LanguageField::sizeHint() const {
    const QFontMetrics metrics(font());
    // paintEvent takes 43.5 from the width: 0.75 and 12 on each side, and 18 for the arrow. A text
    // 100 wide asks for 148 and gets the floor of 200; one 180 wide gets 228.
    return QSize(qMax(200, metrics.horizontalAdvance(text()) + 48), metrics.height() + 18);
}

void LanguageField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen falls outside the outline, so 0.75 on each side keeps the frame within
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(_frame, 1.5));
    painter.setBrush(_palette.card);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(_palette.ink);
    const QRectF inner = box.adjusted(12, 0, -12, 0);
    painter.drawText(inner.adjusted(0, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(inner.width() - 18)));
    painter.setPen(_palette.ink3);
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u25be"));
}

} // namespace tarvelo::onboarding
