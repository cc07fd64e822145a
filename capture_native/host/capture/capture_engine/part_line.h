#pragma once

#include "platform/text_recognition/recognized_line.h"

#include <memory>

namespace tarvelo::host {

// A line recognised in a part of an image, with its boxes told in the whole image: `part` is
// where the part lies, as a fraction of the whole image (origin bottom-left, y upward).
class PartLine : public platform::RecognizedLine {
public:
    PartLine(std::unique_ptr<platform::RecognizedLine> line, QRectF part)
        : _line(std::move(line))
        , _part(part) {}

    QString text() const override { return _line->text(); }
    double confidence() const override { return _line->confidence(); }
    QRectF box() const override { return inWhole(_line->box()); }
    std::optional<QRectF> boxForRange(qsizetype start, qsizetype end) const override {
        const auto box = _line->boxForRange(start, end);
        return box ? std::optional(inWhole(*box)) : std::nullopt;
    }

private:
    QRectF inWhole(const QRectF& box) const {
        return {_part.x() + box.x() * _part.width(), _part.y() + box.y() * _part.height(),
                box.width() * _part.width(), box.height() * _part.height()};
    }

    std::unique_ptr<platform::RecognizedLine> _line;
    QRectF _part;
};

} // namespace tarvelo::host
