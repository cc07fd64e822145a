#pragma once

#include "platform/text_recognition/symbol_line.h"
#include "platform/text_recognition/text_recognizer.h"

#include <QHash>
#include <QPair>
#include <mutex>

namespace tarvelo::platform {

// For tests: a symbol line whose box query can be told what to answer for given ranges.
class FakeRecognizedLine : public SymbolLine {
public:
    using SymbolLine::SymbolLine;

    // The answer for exactly [start, end); none makes the query find nothing there.
    void setRangeBox(qsizetype start, qsizetype end, std::optional<QRectF> box) {
        _rangeBoxes.insert({start, end}, box);
    }
    std::optional<QRectF> boxForRange(qsizetype start, qsizetype end) const override {
        const auto found = _rangeBoxes.constFind({start, end});
        return found != _rangeBoxes.constEnd() ? *found : SymbolLine::boxForRange(start, end);
    }

private:
    QHash<QPair<qsizetype, qsizetype>, std::optional<QRectF>> _rangeBoxes;
};

// For tests: answers the lines it was given (their boxes fractions of whatever image it is
// shown, their rows not known), or fails when told to.
class FakeTextRecognizer : public TextRecognizer {
public:
    void setLines(std::vector<SymbolLine> lines) {
        std::lock_guard lock(_mutex);
        _lines = std::move(lines);
    }
    void setFails(bool fails) {
        std::lock_guard lock(_mutex);
        _fails = fails;
    }
    int calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }

    QStringList recognitionLanguages() const override { return {QStringLiteral("en")}; }
    std::optional<InkLines> recognizeInk(const QImage& image, TextLayout) override {
        std::lock_guard lock(_mutex);
        ++_calls;
        if (_fails)
            return std::nullopt;
        const auto pixels = [&](const QRectF& box) {
            return QRectF(box.x() * image.width(), (1.0 - box.y() - box.height()) * image.height(),
                          box.width() * image.width(), box.height() * image.height());
        };
        InkLines lines;
        for (const SymbolLine& line : _lines) {
            InkLine ink{line.text(), line.confidence(), pixels(line.box()), {}, {}};
            for (const SymbolLine::Symbol& symbol : line.symbols())
                ink.symbols.push_back({symbol.start, symbol.end, pixels(symbol.box), {}});
            lines.push_back(std::move(ink));
        }
        return lines;
    }

private:
    mutable std::mutex _mutex;
    std::vector<SymbolLine> _lines;
    bool _fails = false;
    int _calls = 0;
};

} // namespace tarvelo::platform
