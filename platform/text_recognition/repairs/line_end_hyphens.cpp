#include "platform/text_recognition/repairs/line_end_hyphens.h"

namespace tarvelo::platform {
namespace {

constexpr QChar softHyphen = u'\u00AD';
// Hyphenation leaves at least two letters either side of the break.
constexpr qsizetype leastPart = 2;

bool isHyphen(QChar c) {
    return c == u'-' || c == u'\u2010' || c == softHyphen;
}

// The letters a line's text ends with before its last character, back to the word's start.
QString lettersBeforeEnd(const QString& text) {
    qsizetype start = text.size() - 1;
    while (start > 0 && text[start - 1].isLetter())
        --start;
    return text.mid(start, text.size() - 1 - start);
}

QString leadingLetters(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end].isLetter())
        ++end;
    return text.left(end);
}

// Whether `lower` runs on below `upper`, in its column.
bool runsOnBelow(const InkLine& upper, const InkLine& lower) {
    return lower.ink.top() >= upper.ink.center().y() && lower.ink.left() < upper.ink.right() &&
           upper.ink.left() < lower.ink.right();
}

} // namespace

void markLineEndHyphenation(InkLines& lines, const WordCheck& isWord) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        InkLine& line = lines[i];
        if (line.symbols.empty() || line.text.size() < 2 || !isHyphen(line.text.back()) ||
            !runsOnBelow(line, lines[i + 1]))
            continue;
        const QString before = lettersBeforeEnd(line.text);
        const QString after = leadingLetters(lines[i + 1].text);
        const bool capitals = before == before.toUpper() && after == after.toUpper();
        if (before.size() < leastPart || after.size() < leastPart ||
            !(after[0].isLower() || capitals))
            continue;
        const bool compound = line.text.back() != softHyphen && isWord(before) && isWord(after) &&
                              isWord(before + u'-' + after);
        if (!compound && line.symbols.back().end == line.text.size())
            line.setSymbolText(line.symbols.size() - 1, QString(softHyphen));
    }
}

} // namespace tarvelo::platform
