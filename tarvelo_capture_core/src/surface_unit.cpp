/*
 * Narrows a text from both ends to its outermost letters, marks or numbers, stepping by code point
 * so that no surrogate pair is split.
 */
#include "tarvelo_capture_core/src/surface_unit.h"

#include "tarvelo_capture_core/src/unicode_text.h"

namespace tarvelo::capture_core {

QString surfaceUnit(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        qsizetype units = 1;
        if (isLetterMarkOrNumber(codePointAt(text, begin, &units)))
            break;
        begin += units;
    }
    // Stops at begin, so a text of punctuation alone gives an empty result.
    while (end > begin) {
        qsizetype units = 1;
        if (isLetterMarkOrNumber(codePointBefore(text, end, &units)))
            break;
        end -= units;
    }
    return text.sliced(begin, end - begin);
}

} // namespace tarvelo::capture_core
