#include "tarvelo_text_rules/src/white_space.h"

namespace tarvelo::text_rules {

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

namespace {

// Every character of the class and U+0085 lies in the Basic Multilingual Plane, so trimming
// can look at single code units.
bool isTrimmed(char16_t c) {
    return isWhiteSpace(c) || c == 0x85;
}

} // namespace

QString trimWhiteSpace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1].unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.sliced(begin, end - begin);
}

} // namespace tarvelo::text_rules
