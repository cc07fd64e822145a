/*
 * Keeps a borderless line edit's font size and its own placeholder label in step with text, width
 * and focus. A text change refits the font and rechecks the placeholder; a resize lays the
 * placeholder out again and refits. `_focusedNow` follows editing rather than raw Qt focus, and
 * both the placeholder and `focusChanged` go by it.
 */
#include "capture_native/host/overlay/quiet_text_field.h"

#include "capture_native/host/overlay/editing_focus.h"

#include <QFocusEvent>

namespace tarvelo::host {

QuietTextField::QuietTextField(QWidget* parent)
    : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    setTextMargins(0, 0, 0, 0);
    connect(this, &QLineEdit::textChanged, this, &QuietTextField::updatePlaceholderVisibility);
    connect(this, &QLineEdit::textChanged, this, &QuietTextField::fitText);
}

void QuietTextField::fitTextBetween(int largest, int smallest) {
    _largest = largest;
    _smallest = smallest;
    fitText();
}

void QuietTextField::fitText() {
    // Zero until `fitTextBetween` is called: up to then the field keeps the font it was given.
    if (_largest <= 0)
        return;
    // The line edit keeps a small margin on each side and room for the cursor.
    const int room = contentsRect().width() - 6;
    QFont fitted = font();
    const auto fits = [&] { return QFontMetrics(fitted).horizontalAdvance(text()) <= room; };
    int size = _largest;
    // The smallest size is taken without measuring. From 20 down to 17, the loop tries 20, 19 and
    // 18, then leaves with 17, which the line after it applies.
    for (; size > _smallest; --size) {
        fitted.setPixelSize(size);
        if (fits())
            break;
    }
    fitted.setPixelSize(size);
    if (fitted != font())
        setFont(fitted);
    if (fits())
        return;
    // The negative length leaves the cursor at position 0, and the field scrolls to its cursor.
    if (hasSelectedText() && selectedText() == text())
        setSelection(int(text().size()), -int(text().size()));
    else if (!hasFocus())
        setCursorPosition(0);
}

void QuietTextField::setCenteredPlaceholder(const QString& text, const QFont& font) {
    // Cleared before the early return below, since the visibility and layout methods test this
    // pointer.
    delete _placeholder;
    _placeholder = nullptr;
    _placeholderText = text;
    if (text.isEmpty()) {
        setAccessibleDescription({});
        return;
    }
    setAccessibleDescription(text);
    _placeholder = new QLabel(this);
    _placeholder->setTextFormat(Qt::PlainText);
    _placeholder->setFont(font);
    // Clicks on the placeholder start editing the field.
    _placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    _placeholder->setAccessibleName({});
    layoutPlaceholder();
    updatePlaceholderVisibility();
}

void QuietTextField::updatePlaceholderVisibility() {
    if (_placeholder)
        _placeholder->setVisible(!_focusedNow && text().isEmpty());
}

void QuietTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Back from a context menu or another window: still editing.
    if (_focusedNow)
        return;
    _focusedNow = true;
    updatePlaceholderVisibility();
    Q_EMIT focusChanged(true);
}

void QuietTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!focusLossEndsEditing(*event))
        return;
    // Reached only when editing ended; otherwise the flag stays set and the next `focusInEvent`
    // emits nothing.
    _focusedNow = false;
    updatePlaceholderVisibility();
    Q_EMIT focusChanged(false);
}

void QuietTextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutPlaceholder();
    fitText();
}

void QuietTextField::layoutPlaceholder() {
    if (!_placeholder)
        return;
    const int height = _placeholder->sizeHint().height();
    // Elided from the stored full text, not from the label's, so that a wider field brings the cut
    // tail back.
    _placeholder->setText(
        QFontMetrics(_placeholder->font()).elidedText(_placeholderText, Qt::ElideRight, width()));
    _placeholder->setGeometry(0, (this->height() - height) / 2, width(), height);
}

} // namespace tarvelo::host
