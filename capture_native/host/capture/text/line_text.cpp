/*
 * Trims text and works out where its grapheme clusters begin, in UTF-16 offsets, so that a slice
 * never cuts a character apart.
 */
#include "capture_native/host/capture/text/line_text.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace tarvelo::host {

QString trimmedText(const QString& text) {
    return text.trimmed();
}

std::vector<qsizetype> characterBoundaries(const QString& text) {
    std::vector<qsizetype> boundaries{0};
    if (text.isEmpty())
        return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary gives -1 once the end is passed, which stops the loop; the last offset added
    // is the length, so "😀 ok" yields 0, 2, 3, 4, 5.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        boundaries.push_back(next);
    return boundaries;
}

bool isCharacterBoundary(const QString& text, qsizetype offset) {
    if (offset == 0 || offset == text.size())
        return true;
    if (offset < 0 || offset > text.size())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    return finder.isAtBoundary();
}

QString textByUtf16Offsets(const QString& text, qint64 start, qint64 end) {
    const qint64 n = text.size();
    const qint64 s = std::clamp<qint64>(start, 0, n);
    // Raising end to s first keeps the length from going negative: start 4 with end 2 gives an
    // empty slice at 4.
    const qint64 e = std::min(std::max(end, s), n);
    if (!isCharacterBoundary(text, s) || !isCharacterBoundary(text, e))
        return {};
    return text.mid(s, e - s);
}

} // namespace tarvelo::host
