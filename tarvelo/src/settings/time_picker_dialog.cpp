/*
 * Shows a small card on which the user edits a time in a QTimeEdit, then reports the outcome
 * through signals. The edit field holds the only copy of the time: the constructor and setTime()
 * write it, time() and accept() read it. Neither button closes the dialog itself; whoever receives
 * closeRequested() has to do that. Colours come from a palette copy that recolour() replaces on
 * theme changes and paintEvent() draws from.
 */
#include "tarvelo/src/settings/time_picker_dialog.h"

#include "tarvelo/src/settings/dialog_card.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tarvelo::settings {

TimePickerDialog::TimePickerDialog(const app_core::design::LivePalette& palette, QTime start,
                                   QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _edit(new QTimeEdit(start, this)) {
    app_core::design::makeAccessibleControl(this, QAccessible::Dialog, {});
    setAccessibleName(QStringLiteral("Reminder time"));
    setMaximumWidth(320);
    _edit->setAccessibleName(QStringLiteral("Reminder time"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    _title = new QLabel(QStringLiteral("Reminder time"), this);
    _title->setTextFormat(Qt::PlainText);
    column->addWidget(_title);
    // With HH the hour runs from 00 to 23, so half past seven in the evening reads 19:30 and needs
    // no AM/PM section.
    _edit->setDisplayFormat(QStringLiteral("HH:mm"));
    _edit->setObjectName(QStringLiteral("reminderTimeEdit"));
    column->addWidget(_edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel = new app_core::design::ObQuietButton(
        palette, QStringLiteral("Cancel"), [this] { cancel(); }, this);
    buttons->addWidget(_cancel);
    _set = new app_core::design::ObPrimaryButton(
        palette, QStringLiteral("Set"), [this] { accept(); }, this);
    buttons->addWidget(_set);
    column->addLayout(buttons);
    // Needs the title and the edit field to exist already. The two buttons were handed the live
    // palette themselves, so recolour() leaves them alone.
    recolour(palette.palette());
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

void TimePickerDialog::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    const app_core::design::TextStyle title = palette.display(palette.ink, 18);
    _title->setFont(title.font);
    QPalette titleColors = _title->palette();
    titleColors.setColor(QPalette::WindowText, title.color);
    _title->setPalette(titleColors);
    _edit->setFont(palette.mono(palette.ink, 20).font);
    // The card is drawn by hand from _palette, so a new palette shows only after a repaint.
    update();
}

QTime TimePickerDialog::time() const {
    return _edit->time();
}

void TimePickerDialog::setTime(QTime time) {
    _edit->setTime(time);
}

void TimePickerDialog::paintEvent(QPaintEvent*) {
    paintDialogCard(*this, _palette);
}

void TimePickerDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typed digits replace the selected section; with none selected they are refused.
    _edit->setFocus(Qt::OtherFocusReason);
    _edit->setSelectedSection(QDateTimeEdit::HourSection);
}

void TimePickerDialog::accept() {
    Q_EMIT picked(_edit->time());
    Q_EMIT closeRequested();
}

// The edit field is not rolled back: after 07:30 is changed to 08:00 and cancelled, time() returns
// 08:00.
void TimePickerDialog::cancel() {
    Q_EMIT closeRequested();
}

} // namespace tarvelo::settings
