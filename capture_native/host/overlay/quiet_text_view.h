#pragma once

#include <QLabel>
#include <QTextEdit>

namespace tarvelo::host {

// The sentence's editor: plain text only, no frame or background, with a placeholder of
// its own, coloured by the owner, that hides while the view has focus or text. Return and Enter are
// reported, not inserted; Tab moves the focus. Main thread.
class QuietTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit QuietTextView(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text);
    QLabel* placeholderLabel() const { return _placeholder; }
    // An input method is composing text.
    bool isComposing() const { return _composing; }
    // The current selection was made by double or triple click (by word or line).
    bool selectedByWord() const { return _selectedByWord; }
    // Height of the laid-out text, without the insets.
    double usedTextHeight() const;
    double insetHeight() const;
    // Height of one line of the view's font as the document lays it out (whole pixels,
    // a little above the font's own line spacing).
    double lineHeight() const;
    void refreshPlaceholder();

Q_SIGNALS:
    // Editing began or ended; a context menu or a visit to another window ends nothing.
    void focusChanged(bool focused);
    void returnPressed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* _placeholder = nullptr;
    bool _focusedNow = false;
    bool _composing = false;
    bool _selectedByWord = false;
    qint64 _lastDoubleClickMs = -1;
};

} // namespace tarvelo::host
