#include "platform/text_recognition/repairs/misread_letters.h"

#include <vector>

namespace tarvelo::platform {
namespace {

struct Misreading {
    const char16_t* read;
    const char16_t* meant;
};
// Likelier first.
const Misreading misreadings[] = {{u"m", u"rn"}, {u"m", u"n"}, {u"J", u"l"},
                                  {u"g", u"q"},  {u"q", u"g"}, {u"f", u"t"}};

bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

// The symbols [first, last] of the word of letters (and apostrophes inside it) around symbol i.
std::pair<size_t, size_t> wordAround(const InkLine& line, size_t i) {
    const auto inWord = [&](size_t k) {
        const QString text = line.symbolText(k);
        return !text.isEmpty() && (text[0].isLetter() || isApostrophe(text[0]));
    };
    size_t first = i, last = i;
    while (first > 0 && line.sameWord(first - 1) && inWord(first - 1))
        --first;
    while (last + 1 < line.symbols.size() && line.sameWord(last) && inWord(last + 1))
        ++last;
    while (first < i && isApostrophe(line.text[line.symbols[first].start]))
        ++first;
    while (last > i && isApostrophe(line.text[line.symbols[last].start]))
        --last;
    return {first, last};
}

// The word's text with symbol i read as `text`.
QString spelled(const InkLine& line, size_t first, size_t last, size_t i, const QString& text) {
    QString word;
    for (size_t k = first; k <= last; ++k)
        word += k == i ? text : line.symbolText(k);
    return word;
}

// A bar that starts a word of letters ("|nteractive") is a capital I or an l: the one that makes
// a word, when only one does.
void restoreBarAtWordStart(InkLine& line, size_t i, const WordCheck& isWord) {
    if (line.symbolText(i) != u"|" || i + 1 >= line.symbols.size() || !line.sameWord(i) ||
        (i > 0 && line.sameWord(i - 1)) || !line.symbolText(i + 1).front().isLetter())
        return;
    const auto [first, last] = wordAround(line, i + 1);
    if (first != i + 1)
        return;
    std::vector<QString> words;
    for (const QString& letter : {QStringLiteral("I"), QStringLiteral("l")}) {
        if (isWordOrPossessive(isWord,
                               letter + spelled(line, first, last, first, line.symbolText(first))))
            words.push_back(letter);
    }
    if (words.size() == 1)
        line.setSymbolText(i, words.front());
}

} // namespace

bool isWordOrPossessive(const WordCheck& isWord, QString word) {
    word.replace(u'\u2019', u'\'');
    return isWord(word) || (word.endsWith(QLatin1String("'s")) && isWord(word.chopped(2)));
}

void repairMisreadLetters(InkLine& line, const WordCheck& isWord) {
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        restoreBarAtWordStart(line, i, isWord);
        const auto [first, last] = wordAround(line, i);
        if (first != i)
            continue;
        if (first == last ||
            isWordOrPossessive(isWord, spelled(line, first, last, first, line.symbolText(first))))
            continue;
        // The likelier misreadings first; one that makes a word at two places tells nothing.
        for (const Misreading& misreading : misreadings) {
            const QString read = QString::fromUtf16(misreading.read);
            const QString meant = QString::fromUtf16(misreading.meant);
            std::vector<size_t> places;
            for (size_t k = first; k <= last; ++k) {
                if (line.symbolText(k) == read &&
                    isWordOrPossessive(isWord, spelled(line, first, last, k, meant)))
                    places.push_back(k);
            }
            if (places.size() == 1)
                line.setSymbolText(places.front(), meant);
            if (!places.empty())
                break;
        }
    }
}

} // namespace tarvelo::platform
