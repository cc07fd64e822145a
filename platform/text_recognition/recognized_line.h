#pragma once

#include <QRectF>
#include <QString>
#include <optional>

namespace tarvelo::platform {

// One line of text found in an image. Boxes are fractions 0..1 of the image, origin at the
// bottom-left corner, y growing upward: x and y are the left and bottom edges. Offsets are
// UTF-16 code units of text(). Immutable once made, so any thread may read it.
class RecognizedLine {
public:
    virtual ~RecognizedLine() = default;
    virtual QString text() const = 0;
    // 0..1.
    virtual double confidence() const = 0;
    virtual QRectF box() const = 0;
    // The box of the code units [start, end) of text(); none when the recogniser has no box
    // for any of them or the range is empty.
    virtual std::optional<QRectF> boxForRange(qsizetype start, qsizetype end) const = 0;
};

} // namespace tarvelo::platform
