/*
 * Corrects letters that are easily taken for others, with a word check as the judge. For a symbol
 * found in the table, it gathers the word around it, tries the table's other readings one letter
 * at a time, and writes one back only if it is the sole reading that makes a word.
 */
#include "platform/text_recognition/misread_letters.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace tarvelo::platform {
namespace {

// `read` is compared with a symbol's whole text; `meant` may be longer than one letter.
struct Misreading {
    const char16_t* read;
    const char16_t* meant;
};
const Misreading misreadings[] = {{u"m", u"rn"}, {u"J", u"l"}, {u"g", u"q"}};

// Both the straight and the curly form count.
bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

// The symbols [first, last] of the word of letters (and apostrophes inside it) around symbol i.
std::pair<size_t, size_t> wordAround(const InkLine& line, size_t i) {
    const auto inWord = [&](size_t k) {
        const QString text =
            line.text.mid(line.symbols[k].start, line.symbols[k].end - line.symbols[k].start);
        return !text.isEmpty() && (text[0].isLetter() || isApostrophe(text[0]));
    };
    // Grows outward from symbol i until a space, or a symbol that starts with neither a letter nor
    // an apostrophe.
    size_t first = i, last = i;
    while (first > 0 && line.sameWord(first - 1) && inWord(first - 1))
        --first;
    while (last + 1 < line.symbols.size() && line.sameWord(last) && inWord(last + 1))
        ++last;
    // Apostrophes at the ends are taken as quote marks and trimmed, but never past symbol i.
    while (first < i && isApostrophe(line.text[line.symbols[first].start]))
        ++first;
    while (last > i && isApostrophe(line.text[line.symbols[last].start]))
        --last;
    return {first, last};
}

// The word's text with symbol i read as `text`, apostrophes as the dictionary spells them.
QString spelled(const InkLine& line, size_t first, size_t last, size_t i, const QString& text) {
    QString word;
    for (size_t k = first; k <= last; ++k) {
        const InkLine::Symbol& symbol = line.symbols[k];
        word += k == i ? text : line.text.mid(symbol.start, symbol.end - symbol.start);
    }
    word.replace(u'\u2019', u'\'');
    return word;
}

} // namespace

void repairMisreadLetters(InkLine& line, const WordCheck& isWord) {
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const QString read =
            line.text.mid(line.symbols[i].start, line.symbols[i].end - line.symbols[i].start);
        const auto misreading = std::find_if(std::begin(misreadings), std::end(misreadings),
                                             [&](const Misreading& m) { return read == m.read; });
        if (misreading == std::end(misreadings))
            continue;
        const auto [first, last] = wordAround(line, i);
        // A letter standing alone gives no word to judge by, and a word that checks out as read is
        // kept.
        if (first == last || isWord(spelled(line, first, last, i, read)))
            continue;
        // Exactly one of the word's letters read the other way makes a word.
        std::optional<std::pair<size_t, QString>> reading;
        // "tum" has one candidate, and "turn" is a word, so the count is 1 and the "m" changes.
        // Two readings that both make words leave the text as it was, and so does a word that
        // needs two letters changed at once.
        int readings = 0;
        for (size_t k = first; k <= last; ++k) {
            const QString letter =
                line.text.mid(line.symbols[k].start, line.symbols[k].end - line.symbols[k].start);
            for (const Misreading& m : misreadings) {
                const QString meant = QString::fromUtf16(m.meant);
                if (letter == QString::fromUtf16(m.read) &&
                    isWord(spelled(line, first, last, k, meant))) {
                    reading = {k, meant};
                    ++readings;
                }
            }
        }
        // When the one reading belongs to a later letter, the change waits until the loop reaches
        // that letter. The symbol count stays the same, as "rn" remains one symbol of two code
        // units.
        if (readings == 1 && reading->first == i)
            line.setSymbolText(i, reading->second);
    }
}

} // namespace tarvelo::platform
