#pragma once

#include <QString>
#include <optional>

namespace tarvelo::host {

// A selected range of the sentence, in UTF-16 units.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;
    qint64 end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// The sentence selection the "set as word" pill offers, and the unit it would become.
struct PromotionCandidate {
    TextRange range;
    QString promoted;
    bool operator==(const PromotionCandidate&) const = default;
};

// The unit a sentence selection becomes: trimmed of spaces, line breaks and punctuation;
// for a language with word spaces and a selection made by word (double or triple click),
// widened to the edges of the sentence's words. None when nothing is left after trimming.
std::optional<QString> promotableSelection(const QString& selected, const QString& sentence,
                                           TextRange range, const QString& targetLanguage,
                                           bool selectedByWord);

// The candidate for `range` of `sentence`: none for an empty range, one that ends beyond
// the sentence, or one that gives no promotable text.
std::optional<PromotionCandidate> selectionCandidate(const QString& sentence, TextRange range,
                                                     const QString& targetLanguage,
                                                     bool selectedByWord);

} // namespace tarvelo::host
