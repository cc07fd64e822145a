/*
 * Judges whether a single word looks like mashed keys. isLikelyGibberish trims the text, answers
 * false for blank or multi-word input, and then needs just one of two tests to match: a scan for
 * repeats or a walk that looks each key up in the keyboard rows.
 */
#include "tarvelo_capture_core/src/gibberish_filter.h"

#include "tarvelo_capture_core/src/unicode_text.h"

#include <array>

namespace tarvelo::capture_core {

namespace {

constexpr std::array<const char16_t*, 3> kRows = {u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"};

struct Key {
    int row = -1;
    int column = -1;
};

// A unit found in no row, such as a digit, gives row -1, which ends a walk at once.
Key keyOf(char16_t unit) {
    for (int row = 0; row < int(kRows.size()); ++row) {
        for (int column = 0; kRows[row][column] != 0; ++column) {
            if (kRows[row][column] == unit)
                return {row, column};
        }
    }
    return {};
}

} // namespace

bool _hasLongRepeat(const QString& text) {
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Heyyyy" counts 1, 1, 1, 2, 3, 4 and matches; case matters here, so "Yyyy" only reaches
        // 3.
        run = (i > 0 && text[i] == text[i - 1]) ? run + 1 : 1;
        if (run >= 4)
            return true;
    }
    return false;
}

bool _isKeyboardWalk(const QString& text) {
    const QString lower = text.toLower();
    if (lower.size() < 5)
        return false;
    const Key first = keyOf(lower[0].unicode());
    if (first.row < 0)
        return false;
    // 0 means no direction yet; the first move sets it. "asdfg" moves +1 four times and passes,
    // while "asdsa" turns to -1 at its fourth key and fails.
    int step = 0;
    Key previous = first;
    for (qsizetype i = 1; i < lower.size(); ++i) {
        const Key key = keyOf(lower[i].unicode());
        if (key.row != first.row)
            return false;
        const int move = key.column - previous.column;
        if (move != 1 && move != -1)
            return false;
        if (step == 0)
            step = move;
        else if (move != step)
            return false;
        previous = key;
    }
    return true;
}

bool isLikelyGibberish(const QString& text) {
    const QString t = trimWhiteSpace(text);
    if (t.isEmpty() || containsWhiteSpace(t))
        return false;
    return _hasLongRepeat(t) || _isKeyboardWalk(t);
}

} // namespace tarvelo::capture_core
