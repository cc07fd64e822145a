/*
 * Finds words whose first symbol is "A" or "I", tests the letters after it against the dictionary,
 * and puts a space after that symbol when they make a word and the whole does not.
 */
#include "platform/text_recognition/repairs/one_letter_words.h"

#include <algorithm>

namespace tarvelo::platform {

void splitOneLetterWords(InkLine& line, const WordCheck& isWord) {
    for (size_t i = 0; i + 1 < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        const bool startsWord = i == 0 || !line.sameWord(i - 1);
        const QString letter = line.symbolText(i);
        if (!startsWord || !line.sameWord(i) || (letter != u"A" && letter != u"I"))
            continue;
        size_t last = i + 1;
        while (last + 1 < line.symbols.size() && line.sameWord(last))
            ++last;
        // The word's letters, without the punctuation that ends it.
        const qsizetype end = line.symbols[last].end;
        // For "Awoman," this steps back over the comma, so `rest` is "woman"; if no letter
        // follows, `rest` ends up empty and the word is left alone.
        qsizetype wordEnd = end;
        while (wordEnd > symbol.end && !line.text[wordEnd - 1].isLetter())
            --wordEnd;
        const QString rest = line.text.mid(symbol.end, wordEnd - symbol.end);
        // Abbreviations without a vowel ("wk") are in the dictionary too, but no word run on.
        const bool voweled = std::any_of(rest.begin(), rest.end(), [](QChar c) {
            return QStringLiteral("aeiouy").contains(c.toLower());
        });
        // Testing the whole as well keeps "Along" together where the dictionary holds it, though
        // "long" is a word.
        if (rest.isEmpty() || !rest[0].isLower() || !voweled || !isWordOrPossessive(isWord, rest) ||
            isWordOrPossessive(isWord, letter + rest))
            continue;
        line.insertSpaceAfter(i);
    }
}

} // namespace tarvelo::platform
