/*
 * Shows a fixed label in a box that drops a menu, and passes the picked value to a callback. The
 * menu is built once, in the constructor, and its actions go through pick(), as direct callers do.
 * Picking does not change the label drawn here. The palette is a copy taken at construction.
 */
#include "tarvelo/src/settings/select_box.h"

#include "tarvelo_app_core/src/design/accessible_control.h"

#include <QMenu>
#include <QPainter>

namespace tarvelo::settings {

SelectBox::SelectBox(const app_core::design::OnboardingPalette& palette, const QString& label,
                     const QString& toolTip, const QList<Choice>& choices,
                     std::function<void(const QString&)> onPick, QWidget* parent)
    : QToolButton(parent)
    , _palette(palette)
    , _label(label)
    , _onPick(std::move(onPick)) {
    // Read as a drop-down whose value is the label; the row it sits in gives its name.
    app_core::design::makeAccessibleControl(this, QAccessible::ComboBox, [this] { showMenu(); });
    // Set before the menu is built, because the menu takes its minimum width from width().
    setFixedSize(184, 32);
    setToolTip(toolTip.toHtmlEscaped());
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Opens the menu on press, without a separate arrow area.
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // As wide as the box it drops from.
    menu->setMinimumWidth(width());
    for (const Choice& choice : choices) {
        QAction* action = menu->addAction(choice.label);
        // Copied for the lambda, which runs long after the caller's list of choices may be gone.
        const QString value = choice.value;
        connect(action, &QAction::triggered, this, [this, value] { pick(value); });
    }
    setMenu(menu);
}

void SelectBox::pick(const QString& value) {
    // An empty callback makes a pick do nothing.
    if (_onPick)
        _onPick(value);
}

// Paints the whole box without calling the base class, so the style's own frame and menu arrow do
// not appear.
void SelectBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_palette.line, 1));
    painter.setBrush(_palette.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const auto style = _palette.chrome(13, _palette.ink);
    painter.setFont(style.font);
    painter.setPen(style.color);
    // Leaves 12 pixels on the left and 28 on the right for the mark: 184 - 12 - 28 gives the label
    // 144 pixels before it is cut.
    const QRect text = rect().adjusted(12, 0, -28, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     style.metrics().elidedText(_label, Qt::ElideRight, text.width()));
    painter.setPen(_palette.ink3);
    painter.drawText(rect().adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("▾"));
}

} // namespace tarvelo::settings
