#pragma once

#include "platform/pasteboard/pasteboard.h"

namespace tarvelo::platform {

// For tests: every copy moves the counter; `unreadable` makes the offered kinds unreadable.
class FakePasteboard : public Pasteboard {
public:
    void copyText(const QString& text) {
        ++_changes;
        _text = text;
    }
    // Content without plain text, such as an image or a file.
    void copyOther() {
        ++_changes;
        _text.reset();
    }

    qint64 changeCount() const override { return _changes; }
    qint64 contentCount() const override { return _changes; }
    bool hasPlainText() const override { return !unreadable && _text.has_value(); }
    std::optional<QString> plainText() const override { return _text; }

    bool unreadable = false;

private:
    qint64 _changes = 0;
    std::optional<QString> _text;
};

} // namespace tarvelo::platform
