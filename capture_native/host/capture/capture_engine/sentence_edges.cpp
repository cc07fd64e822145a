/*
 * Judges whether recognised lines hold the whole sentence at the pointer, and how far a longer
 * context would reach through them. The public functions first run split, which orders the lines
 * from top to bottom and places the pointer as a line index plus a text offset. holdsSentenceStart
 * and holdsSentenceEnd then look for end marks before and after that place, while contextReach
 * joins the lines into one text and grows a run of sentences around it.
 */
#include "capture_native/host/capture/capture_engine/sentence_edges.h"

#include <QRegularExpression>
#include <algorithm>

namespace tarvelo::host {
namespace {

// The lengths of a learning context, in code points: it grows past the first and never past
// the second.
constexpr qsizetype contextTarget = 359;
constexpr qsizetype contextLength = 600;

// A full stop, question or exclamation mark, maybe closing a quote or bracket, before a space
// or the text's end; Chinese and Japanese ones (。！？) wherever they stand, as no space
// follows them.
const QRegularExpression& sentenceEnd() {
    // Compiled once, at the first call. In "3.5 km." only the last stop matches, as the first has
    // no space or text end after it.
    static const QRegularExpression end(
        QStringLiteral("[.!?\\x{2026}][\"'\\p{Pf}\\p{Pe}]*(\\s|$)|[\\x{3002}\\x{FF01}\\x{FF1F}]"));
    return end;
}

bool endsASentence(const QString& text) {
    return text.contains(sentenceEnd());
}

// Whether a line's text carries on a sentence from the line above: its first letter, after
// any opening quotes or brackets, is lower case.
bool carriesOn(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto letter = std::find_if_not(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c.category() == QChar::Punctuation_InitialQuote ||
               c.category() == QChar::Punctuation_Open || c == u'"' || c == u'\'';
    });
    // An empty line, or one that begins with a digit or a Chinese character, does not count as
    // carrying on.
    return letter != trimmed.end() && letter->isLower();
}

struct Split {
    std::vector<const platform::InkLine*> lines; // top to bottom
    size_t pointerLine = 0;
    qsizetype pointerOffset = 0; // in the pointer line's text: where the pointer's symbol starts
};

// The result points into `lines`, so it must not outlive them.
Split split(const platform::InkLines& lines, QPointF pointer) {
    Split result;
    for (const platform::InkLine& line : lines)
        result.lines.push_back(&line);
    std::sort(result.lines.begin(), result.lines.end(), [](const auto* a, const auto* b) {
        return a->ink.center().y() < b->ink.center().y();
    });
    // Negative until a first line is measured. The strict comparison below keeps the upper of two
    // equally near lines.
    double nearest = -1;
    for (size_t i = 0; i < result.lines.size(); ++i) {
        const QRectF& ink = result.lines[i]->ink;
        const double away = pointer.y() < ink.top()      ? ink.top() - pointer.y()
                            : pointer.y() > ink.bottom() ? pointer.y() - ink.bottom()
                                                         : 0;
        if (nearest < 0 || away < nearest) {
            nearest = away;
            result.pointerLine = i;
        }
    }
    if (result.lines.empty())
        return result;
    const platform::InkLine& line = *result.lines[result.pointerLine];
    // Stays at the text's length when the pointer is right of every symbol, so the whole line then
    // lies before it.
    result.pointerOffset = line.text.size();
    for (const platform::InkLine::Symbol& symbol : line.symbols) {
        if (symbol.ink.right() > pointer.x()) {
            result.pointerOffset = symbol.start;
            break;
        }
    }
    return result;
}

} // namespace

bool holdsSentenceStart(const platform::InkLines& lines, QPointF pointer, bool topStartsParagraph) {
    const Split at = split(lines, pointer);
    if (at.lines.empty())
        return false;
    for (size_t i = 0; i < at.pointerLine; ++i) {
        if (endsASentence(at.lines[i]->text))
            return true;
    }
    // The text before the pointer leaves out the symbol under it, while holdsSentenceEnd includes
    // that symbol: a pointer on the closing full stop still finds the end.
    if (endsASentence(at.lines[at.pointerLine]->text.left(at.pointerOffset)))
        return true;
    return topStartsParagraph && !carriesOn(at.lines.front()->text);
}

bool holdsSentenceEnd(const platform::InkLines& lines, QPointF pointer) {
    const Split at = split(lines, pointer);
    if (at.lines.empty())
        return false;
    if (endsASentence(at.lines[at.pointerLine]->text.mid(at.pointerOffset)))
        return true;
    return std::any_of(at.lines.begin() + long(at.pointerLine) + 1, at.lines.end(),
                       [](const auto* line) { return endsASentence(line->text); });
}

ContextReach contextReach(const platform::InkLines& lines, QPointF pointer) {
    const Split at = split(lines, pointer);
    QString text;
    qsizetype offset = 0;
    for (size_t i = 0; i < at.lines.size(); ++i) {
        // The line break serves as the space after an end mark, so a stop closing a line ends its
        // sentence in the joined text too.
        if (i > 0)
            text += u'\n';
        if (i == at.pointerLine)
            offset = text.size() + at.pointerOffset;
        text += at.lines[i]->text;
    }
    std::vector<qsizetype> lengths;
    size_t pointerSentence = 0;
    qsizetype start = 0;
    const auto addSentence = [&](qsizetype end) {
        const QString sentence = text.mid(start, end - start).simplified();
        if (!sentence.isEmpty()) {
            // The last non-empty sentence that starts at or before the pointer wins.
            if (offset >= start)
                pointerSentence = lengths.size();
            lengths.push_back(sentence.toUcs4().size());
        }
        start = end;
    };
    for (auto ends = sentenceEnd().globalMatch(text); ends.hasNext();)
        addSentence(ends.next().capturedEnd());
    addSentence(text.size());
    if (lengths.empty())
        return {};

    // Length of sentences `from` to `to` with one space between neighbours: 200, 150 and 200 make
    // 552.
    const auto joined = [&](size_t from, size_t to) {
        qsizetype total = qsizetype(to - from);
        for (size_t k = from; k <= to; ++k)
            total += lengths[k];
        return total;
    };
    size_t from = pointerSentence, to = pointerSentence;
    const size_t last = lengths.size() - 1;
    // With sentences of 200, 150, 200 and 100 and the pointer in the second, the top side grows
    // first, to 351, then the bottom, to 552, which ends the loop: the top is reached, the bottom
    // is not. A neighbour too long for the limit stops its own side only.
    while (joined(from, to) <= contextTarget) {
        bool grew = false;
        if (from > 0 && joined(from - 1, to) <= contextLength) {
            --from;
            grew = true;
        }
        if (joined(from, to) > contextTarget)
            break;
        if (to < last && joined(from, to + 1) <= contextLength) {
            ++to;
            grew = true;
        }
        if (!grew)
            break;
    }
    return {from == 0, to == last};
}

} // namespace tarvelo::host
