#pragma once

#include <QString>
#include <vector>

namespace tarvelo::host {

// One word of a text: its UTF-16 code units [utf16Start, utf16End) and its characters.
struct WordSegment {
    qint64 utf16Start = 0;
    qint64 utf16End = 0;
    QString text;

    bool operator==(const WordSegment&) const = default;
};

// The words of `text` in order, by the Unicode word rules (dictionary-based for Chinese,
// Japanese and Thai); pieces without a letter or number are left out. Offsets refer to
// `text` as given, leading spaces included. Pure; safe from any thread.
std::vector<WordSegment> wordSegments(const QString& text);

// True when a scalar of `text` is alphabetic or has a numeric type.
bool containsLetterOrNumber(const QString& text);

} // namespace tarvelo::host
