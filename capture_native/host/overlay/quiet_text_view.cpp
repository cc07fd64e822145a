/*
 * Adapts a text editor to a plain sentence field that reports Return, input method composition and
 * how its selection was made. The event handlers set their flags before they pass the event to the
 * base class, so slots that run during the edit or selection change already read the new state.
 * Focus works by editing sessions: a focus loss that does not end editing leaves `_focusedNow`
 * set, and the return is then silent.
 */
#include "capture_native/host/overlay/quiet_text_view.h"

#include "capture_native/host/overlay/editing_focus.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

namespace tarvelo::host {
namespace {

// Document margin in pixels, applied on all four sides of the text; the placeholder's position
// starts from it too.
constexpr double kInset = 4;

} // namespace

QuietTextView::QuietTextView(QWidget* parent)
    : QTextEdit(parent) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(kInset);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    connect(this, &QTextEdit::textChanged, this, &QuietTextView::refreshPlaceholder);
}

void QuietTextView::setPlaceholder(const QString& text) {
    setAccessibleDescription(text);
    if (!_placeholder) {
        _placeholder = new QLabel(viewport());
        _placeholder->setTextFormat(Qt::PlainText);
        _placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _placeholder->setFont(font());
    _placeholder->setText(text);
    _placeholder->adjustSize();
    // With an inset of 4 the label sits at (6, 5) in the viewport.
    _placeholder->move(int(kInset) + 2, int(kInset) + 1);
    refreshPlaceholder();
}

void QuietTextView::refreshPlaceholder() {
    if (_placeholder)
        _placeholder->setVisible(!_focusedNow && document()->isEmpty());
}

double QuietTextView::usedTextHeight() const {
    // The document's size includes the margin above and below: a height of 40 with a margin of 4
    // gives 32.
    return std::max(0.0, document()->size().height() - 2 * document()->documentMargin());
}

double QuietTextView::lineHeight() const {
    // A separate document without margin measures one line the way the editor lays it out, so the
    // result can be compared with `usedTextHeight`.
    QTextDocument probe;
    probe.setDefaultFont(document()->defaultFont());
    probe.setDocumentMargin(0);
    probe.setPlainText(QStringLiteral("X"));
    return probe.size().height();
}

double QuietTextView::insetHeight() const {
    return document()->documentMargin();
}

void QuietTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    // Back from a context menu or another window: still editing.
    if (_focusedNow)
        return;
    _focusedNow = true;
    refreshPlaceholder();
    Q_EMIT focusChanged(true);
}

void QuietTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    if (!focusLossEndsEditing(*event))
        return;
    _focusedNow = false;
    refreshPlaceholder();
    Q_EMIT focusChanged(false);
}

void QuietTextView::keyPressEvent(QKeyEvent* event) {
    // Tested by key alone, so Shift+Return is reported as well. Returning here also leaves
    // `_selectedByWord` as it was.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    _selectedByWord = false;
    QTextEdit::keyPressEvent(event);
}

void QuietTextView::inputMethodEvent(QInputMethodEvent* event) {
    // The composed text is empty once it is committed or abandoned, which ends the composing
    // state.
    _composing = !event->preeditString().isEmpty();
    QTextEdit::inputMethodEvent(event);
}

void QuietTextView::mousePressEvent(QMouseEvent* event) {
    // A third click soon after a double click selects a line: still not by character.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With a double click interval of 400 ms, a press 300 ms after the double click keeps the flag
    // and one 500 ms after it clears it. The start value of -1 means no double click yet.
    _selectedByWord =
        _lastDoubleClickMs >= 0 && now - _lastDoubleClickMs <= QApplication::doubleClickInterval();
    QTextEdit::mousePressEvent(event);
    // The editor ignores a right or middle press, which then reaches the panel and takes the
    // focus, and with it the selection its menu acts on.
    event->accept();
}

void QuietTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    _selectedByWord = true;
    _lastDoubleClickMs = QDateTime::currentMSecsSinceEpoch();
    QTextEdit::mouseDoubleClickEvent(event);
}

} // namespace tarvelo::host
