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

// For tests: answers copies of the lines it was given, or fails when told to.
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
    std::optional<RecognizedLines> recognize(const QImage&) override {
        std::lock_guard lock(_mutex);
        ++_calls;
        if (_fails)
            return std::nullopt;
        RecognizedLines lines;
        for (const SymbolLine& line : _lines)
            lines.push_back(std::make_unique<SymbolLine>(line));
        return lines;
    }

private:
    mutable std::mutex _mutex;
    std::vector<SymbolLine> _lines;
    bool _fails = false;
    int _calls = 0;
};

} // namespace tarvelo::platform
