#pragma once

#include <QLabel>
#include <QLineEdit>

namespace tarvelo::host {

// The unit's field: a single line without frame or background, with a placeholder of its
// own that hides as soon as the field has focus, even while it is empty, and lets clicks
// through to the field. Main thread.
class QuietTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QuietTextField(QWidget* parent = nullptr);

    // Replaces the placeholder (an empty text removes it); the label takes `font`, is elided
    // at the tail and centred vertically. Its colour is the owner's.
    void setCenteredPlaceholder(const QString& text, const QFont& font);
    QLabel* placeholderLabel() const { return _placeholder; }
    // The text takes the largest pixel size from `largest` down to `smallest` at which it fits
    // the field's width, again whenever the text or the width changes.
    void fitTextBetween(int largest, int smallest);
    // Fits the text; when it is too long even so, its start shows: the whole text selected
    // from its end back to its start, or the cursor at the start while nobody edits.
    void fitText();
    bool focusedNow() const { return _focusedNow; }
    void updatePlaceholderVisibility();

Q_SIGNALS:
    // Editing began or ended; a context menu or a visit to another window ends nothing.
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPlaceholder();

    QLabel* _placeholder = nullptr;
    int _largest = 0;
    int _smallest = 0;
    QString _placeholderText;
    bool _focusedNow = false;
};

} // namespace tarvelo::host
