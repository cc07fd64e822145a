#include "bench/capture_programs/prose_sentences.h"

#include <QRegularExpression>
#include <cmath>

namespace tarvelo::bench {
namespace {

bool isHyphen(QChar c) {
    return c == u'-' || c == u'\u2010';
}

// Where each character of the flowed text came from: piece and offset, or -1 for a space
// put between pieces.
struct Flowed {
    QString text;
    std::vector<int> piece;
    std::vector<int> offset;

    void append(const QString& s, int from) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            text.append(s[i]);
            piece.push_back(from);
            offset.push_back(int(i));
        }
    }
    void space() {
        text.append(u' ');
        piece.push_back(-1);
        offset.push_back(-1);
    }
};

Flowed flow(const Paragraph& paragraph, const QSet<QString>& compounds) {
    Flowed flowed;
    bool glued = false;
    for (size_t i = 0; i < paragraph.size(); ++i) {
        QString text = paragraph[i].text;
        if (i > 0 && !glued)
            flowed.space();
        glued = false;
        const bool broken = paragraph[i].endsLine && i + 1 < paragraph.size() && text.size() >= 2 &&
                            isHyphen(text.back()) && text[text.size() - 2].isLetter() &&
                            paragraph[i + 1].text.front().isLetter();
        if (broken) {
            static const QRegularExpression edge(QStringLiteral("^\\W+|\\W+$"));
            QString whole = text + paragraph[i + 1].text;
            whole.replace(u'\u2010', u'-').remove(edge);
            const bool compound = compounds.contains(whole);
            if (!compound)
                text.chop(1);
            glued = true;
        }
        flowed.append(text, int(i));
    }
    for (QChar& c : flowed.text) {
        if (c == u'\u2010' || c == u'\u2212')
            c = u'-';
    }
    return flowed;
}

} // namespace

QSet<QString> hyphenatedWords(const QString& text) {
    static const QRegularExpression compound(QStringLiteral("[\\p{L}]+(?:[-\\x{2010}][\\p{L}]+)+"));
    QSet<QString> found;
    for (const auto& match : compound.globalMatch(text))
        found.insert(QString(match.captured()).replace(u'\u2010', u'-'));
    return found;
}

std::vector<ProbeWord> sentenceWords(const Paragraph& paragraph, const QSet<QString>& compounds) {
    const Flowed flowed = flow(paragraph, compounds);
    const QString& text = flowed.text;
    static const QRegularExpression terminator(QStringLiteral("[.!?\\x{2026}]"));
    static const QRegularExpression closer(QStringLiteral("[\"'\\x{2019}\\x{201d})\\]]"));
    static const QRegularExpression abbreviation(
        QStringLiteral("(^|[\\s(])(e\\.g|i\\.e|etc|vs|cf|[A-Za-z])$"));
    static const QRegularExpression wordShape(
        QStringLiteral("^[\\p{L}\\p{N}]+(['\\x{2019}][\\p{L}\\p{N}]+)*$"));
    static const QRegularExpression pieces(QStringLiteral("[^\\s\\-\\x{2010}-\\x{2015}]+"));
    static const QRegularExpression bare(QStringLiteral("^[^\\p{L}\\p{N}]*(.*?)[^\\p{L}\\p{N}]*$"));
    std::vector<ProbeWord> words;
    qsizetype from = 0;
    // A paragraph that starts with a small letter goes on from text set apart above it (a
    // command shown on a line of its own): its first sentence is not all there.
    bool doubtful = !text.isEmpty() && text.front().isLower();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!terminator.match(text.mid(i, 1)).hasMatch())
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && closer.match(text.mid(end, 1)).hasMatch())
            ++end;
        if (end < text.size() && text[end] != u' ')
            continue;
        // A stop quoted as a character of its own (`.') ends no sentence.
        if (i > 0 && QStringLiteral("`'\u2018\u201c").contains(text[i - 1]))
            continue;
        if (end < text.size() && abbreviation.match(text.mid(from, i - from)).hasMatch()) {
            doubtful = true;
            continue;
        }
        const QString sentence = text.mid(from, end - from);
        // Prose starts its sentences with a capital, a digit or a quote: a synopsis's
        // "[-l N] [file...]" is no sentence; nor is a line of code (a PDF's text layer holds
        // its examples in the blocks of its prose).
        const QChar first = sentence.isEmpty() ? QChar() : sentence.front();
        static const QRegularExpression code(QStringLiteral("[{}=<>\\\\;|^~]"));
        const bool prose = (first.isUpper() || first.isDigit() ||
                            QStringLiteral("\"'\u2018\u201c`").contains(first)) &&
                           !code.match(sentence).hasMatch();
        if (!doubtful && prose) {
            for (const auto& piece : pieces.globalMatch(sentence)) {
                const QString word = bare.match(piece.captured()).captured(1);
                if (!wordShape.match(word).hasMatch())
                    continue;
                const qsizetype at = from + piece.capturedStart() + piece.captured().indexOf(word);
                const int first = flowed.piece[size_t(at)];
                // The part of the word in its first piece: a word broken at a line's end is
                // probed on its first half.
                qsizetype last = at;
                while (last + 1 < at + word.size() && flowed.piece[size_t(last + 1)] == first)
                    ++last;
                const PlacedPiece& placed = paragraph[size_t(first)];
                const double width =
                    placed.box.width() / std::max<qsizetype>(1, placed.text.size());
                const double middle =
                    placed.box.left() +
                    width * (flowed.offset[size_t(at)] + flowed.offset[size_t(last)] + 1) / 2.0;
                words.push_back(
                    {word, sentence,
                     QPoint(int(std::lround(middle)), int(std::lround(placed.box.center().y())))});
            }
        }
        from = end + 1;
        doubtful = false;
        i = end;
    }
    return words;
}

} // namespace tarvelo::bench
