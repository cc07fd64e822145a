#pragma once

#include <QString>
#include <vector>

namespace tarvelo::host {

// `text` without white space and line breaks at either end: the Unicode separators, tab,
// the line breaks and U+0085 (QChar::isSpace).
QString trimmedText(const QString& text);

// The UTF-16 offsets at which the text's characters (grapheme clusters) start, followed by
// the text's length.
std::vector<qsizetype> characterBoundaries(const QString& text);

bool isCharacterBoundary(const QString& text, qsizetype offset);

// The characters between two UTF-16 offsets: start is limited to 0..length, end to
// start..length; the empty string unless both fall on character boundaries.
QString textByUtf16Offsets(const QString& text, qint64 start, qint64 end);

} // namespace tarvelo::host
