#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tarvelo::platform {

// The system clipboard (the one Copy and Paste use, not the primary selection), seen as a
// counter that moves with every change and the plain text it holds. Main thread.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // Moves whenever the clipboard's owner or content changes; cheap to read.
    virtual qint64 changeCount() const = 0;
    // The change whose content the two below describe: behind changeCount() while the
    // newest change is still being read. Cheap to read.
    virtual qint64 contentCount() const = 0;
    // Whether plain text is among the offered kinds; false when they cannot be read.
    // Never waits for the clipboard's owner.
    virtual bool hasPlainText() const = 0;
    // The plain text, or none when there is no plain text. Never waits for the owner.
    virtual std::optional<QString> plainText() const = 0;
};

} // namespace tarvelo::platform
