/*
 * Tests single UTF-16 units for white space and trims text by that test.
 */
#include "tarvelo_local_store/src/text_rules.h"

namespace tarvelo::local_store {

bool isWhiteSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

QString trimWhiteSpace(const QString& text) {
    const auto trimmed = [](char16_t c) { return isWhiteSpace(c) || c == 0x85; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Stops at end for all-blank text, so the second loop does nothing and the result is empty.
    while (begin < end && trimmed(text.at(begin).unicode()))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1).unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace tarvelo::local_store
