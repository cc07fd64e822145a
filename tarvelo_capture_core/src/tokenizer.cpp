/*
 * Turns a line's word runs into tokens and classifies text by Han code units. Token text is cut
 * from the line by the run's range, so each range is checked before use, while the box is passed
 * on unchanged.
 */
#include "tarvelo_capture_core/src/tokenizer.h"

#include "tarvelo_capture_core/src/unicode_text.h"

#include <algorithm>

namespace tarvelo::capture_core {

namespace {

bool isHanUnit(QChar ch) {
    const char16_t unit = ch.unicode();
    return (unit >= 0x3400 && unit <= 0x4DBF) || (unit >= 0x4E00 && unit <= 0x9FFF) ||
           (unit >= 0xF900 && unit <= 0xFAFF);
}

} // namespace

QString OcrToken::debugText() const {
    return QStringLiteral("OcrToken(\"%1\", line: %2, %3)")
        .arg(text)
        .arg(line)
        .arg(box.debugText());
}

// Runs may come in any order. The sort is stable, so runs with the same start keep the order they
// came in.
QList<OcrToken> Tokenizer::_nativeTokensForLine(const QString& text, int lineIndex,
                                                const QList<OcrWordRun>& wordRuns) {
    QList<OcrToken> tokens;
    for (const OcrWordRun& run : wordRuns) {
        // In 64 bits the subtraction below cannot overflow, even for extreme range values.
        const qint64 start = run.range.start;
        const qint64 end = run.range.end;
        if (end - start <= 0 || start < 0 || end > text.size())
            continue;
        const QString word = text.sliced(start, end - start);
        // Punctuation on its own, such as "--", makes no token.
        if (!containsLetterMarkOrNumber(word))
            continue;
        tokens.append({word, lineIndex, run.range.start, run.box});
    }
    // Starts are integers, so this is a strict weak ordering.
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const OcrToken& a, const OcrToken& b) { return a.start < b.start; });
    return tokens;
}

int Tokenizer::hanCharCount(const QString& text) {
    return int(std::count_if(text.begin(), text.end(), isHanUnit));
}

bool Tokenizer::isHanRun(const QString& text) {
    // all_of is true for an empty range, so emptiness has to be tested separately.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isHanUnit);
}

} // namespace tarvelo::capture_core
