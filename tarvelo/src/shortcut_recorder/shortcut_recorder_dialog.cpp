/*
 * Turns key presses into a ShortcutDraft and hands it over once. event() takes each press ahead of
 * Qt's shortcut and Tab handling and passes it to onKey(), which closes, sets an error or stores a
 * new draft. refresh() then brings the labels and the Save action in line with _recorded and
 * _error, so a change to either has to be followed by it. Escape, Return and both buttons end in
 * close(), where _finished lets only the first through.
 */
#include "tarvelo/src/shortcut_recorder/shortcut_recorder_dialog.h"

#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::shortcut_recorder {
namespace {

using app_core::design::applyTextStyle;
using app_core::design::ObPrimaryButton;
using app_core::design::ObQuietButton;
using app_core::design::TextStyle;

} // namespace

// The order of these tests fixes the order of the names, so drafts can be compared with ==: Ctrl
// and Shift give {control, shift} whichever went down first. Flags not tested here, such as
// KeypadModifier, are dropped; with nothing else held the list is empty and onKey() refuses the
// press.
QStringList pressedModifiers(Qt::KeyboardModifiers modifiers) {
    QStringList names;
    if (modifiers & Qt::ControlModifier)
        names << QStringLiteral("control");
    if (modifiers & Qt::AltModifier)
        names << QStringLiteral("option");
    if (modifiers & Qt::ShiftModifier)
        names << QStringLiteral("shift");
    if (modifiers & Qt::MetaModifier)
        names << QStringLiteral("command");
    return names;
}

ShortcutRecorderDialog::ShortcutRecorderDialog(const app_core::design::LivePalette& palette,
                                               const capture_native::TarveloShortcut& shortcut,
                                               const platform::KeyNames& keyNames, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _shortcut(shortcut)
    , _keyNames(keyNames) {
    app_core::design::makeAccessibleControl(this, QAccessible::Dialog, {});
    setAccessibleName(QStringLiteral("Change ") + shortcut.title + QStringLiteral(" shortcut"));
    setObjectName(QStringLiteral("shortcut-recorder"));
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(kMaxWidth);
    setAttribute(Qt::WA_TranslucentBackground);

    _title =
        new QLabel(QStringLiteral("Change ") + shortcut.title + QStringLiteral(" shortcut"), this);
    _title->setTextFormat(Qt::PlainText);

    _prompt = new QLabel(QStringLiteral("Press the new key combination."), this);
    _keysHint = new QLabel(QStringLiteral("Return saves it · Esc cancels"), this);
    _keysHint->setTextFormat(Qt::PlainText);

    _combination = new QLabel(this);
    _combination->setTextFormat(Qt::PlainText);
    _combination->setAlignment(Qt::AlignCenter);
    _combination->setFixedHeight(52);
    _combination->setAutoFillBackground(true);

    _errorLabel = new QLabel(this);
    _errorLabel->setTextFormat(Qt::PlainText);
    _errorLabel->setWordWrap(true);

    _cancel = new ObQuietButton(
        palette, QStringLiteral("Cancel"), [this] { close(std::nullopt); }, this);
    _save = new ObPrimaryButton(palette, QStringLiteral("Save"), {}, this);
    // The buttons never take the focus from the recorder: every key must reach it.
    _cancel->setFocusPolicy(Qt::NoFocus);
    _save->setFocusPolicy(Qt::NoFocus);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(_title);
    layout->addWidget(_prompt);
    layout->addSpacing(4);
    layout->addWidget(_combination);
    layout->addWidget(_errorLabel);
    layout->addWidget(_keysHint);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Both calls use the widgets made above, so they stay after the construction.
    recolour(palette.palette());
    refresh();
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

void ShortcutRecorderDialog::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    applyTextStyle(_title, palette.display(palette.ink, 20));
    applyTextStyle(_prompt, palette.chrome(13, palette.ink2));
    applyTextStyle(_keysHint, palette.chrome(12, palette.ink3));
    applyTextStyle(_combination, palette.mono(palette.ink, 22));
    // Read after applyTextStyle(), so that anything the text style set in the palette stays and
    // only the Window role changes. The label paints that role because of
    // setAutoFillBackground(true).
    QPalette boxPalette = _combination->palette();
    boxPalette.setColor(QPalette::Window, palette.background);
    _combination->setPalette(boxPalette);
    applyTextStyle(_errorLabel, palette.chrome(12, palette.danger));
    // paintEvent() draws the card from _palette, so the new colours need a repaint.
    update();
}

QString ShortcutRecorderDialog::shownDisplay() const {
    return _recorded ? _recorded->display() : _shortcut.display;
}

bool ShortcutRecorderDialog::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taking the override turns a would-be shortcut (Ctrl+W, a menu key) into a key
        // press for this widget.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // Handled here rather than in keyPressEvent so that Tab does not move the focus.
        onKey(static_cast<const QKeyEvent&>(*event));
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void ShortcutRecorderDialog::onKey(const QKeyEvent& event) {
    // After close() a late press must not alter the draft or the labels.
    if (event.isAutoRepeat() || _finished)
        return;
    if (event.key() == Qt::Key_Escape) {
        close(std::nullopt);
        return;
    }
    // Return alone is never a shortcut of its own: it saves, as the prompt says.
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that flag is masked out. Return with Ctrl or
    // another modifier skips this branch and is judged as an ordinary key below.
    if (enter && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (_recorded) {
            close(_recorded);
            return;
        }
        _error = QStringLiteral("Press the new key combination first.");
        refresh();
        return;
    }
    // The scan code identifies the key whatever modifiers are held: for Ctrl+Shift+1 on a US
    // layout the text is "!", but the unshifted keysym is that of "1", so the draft gets "1". A
    // missing name is reported before missing modifiers, so F5 alone gets the first error. Neither
    // error touches _recorded: an earlier combination stays and can still be saved.
    const std::optional<QString> name =
        shortcutKeyName(_keyNames.unshiftedKeysym(event.nativeScanCode()), event.text());
    if (!name) {
        _error = QStringLiteral("Press a letter, number, or punctuation key.");
    } else if (const QStringList modifiers = pressedModifiers(event.modifiers());
               modifiers.isEmpty()) {
        _error = QStringLiteral("Use at least one modifier key.");
    } else {
        _recorded = ShortcutDraft{*name, modifiers};
        _error.clear();
    }
    refresh();
}

void ShortcutRecorderDialog::close(std::optional<ShortcutDraft> draft) {
    if (_finished)
        return;
    // Set before the signal, so a slot that leads back here does not emit a second time.
    _finished = true;
    Q_EMIT finished(std::move(draft));
}

void ShortcutRecorderDialog::refresh() {
    _combination->setText(shownDisplay());
    _errorLabel->setText(_error);
    _errorLabel->setVisible(!_error.isEmpty());
    // The action reads _recorded when Save is pressed, so it passes on the latest draft.
    if (_recorded)
        _save->setAction([this] { close(_recorded); });
    else
        _save->setAction({});
}

void ShortcutRecorderDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void ShortcutRecorderDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the middle of the 1-pixel outline on pixel centres, so the stroke
    // covers whole pixels and is not cut off at the widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, _palette.card);
    painter.setPen(QPen(_palette.line, 1));
    painter.drawPath(card);
}

} // namespace tarvelo::shortcut_recorder
