/*
 * Orders recognised lines for reading, finds the paragraph around one line and flows it into a
 * single text from box geometry and line endings. Heights grow upward here, so a box's y is its
 * lower edge and top() its upper one. A paragraph is found by gathering the line's column,
 * measuring the usual gap near the line, then walking up and down until a block break. Flowing
 * then records where each line's cleaned text lands, and the cursor offset is worked out from that
 * span. Nothing is kept between calls, so indices and spans hold only for the list they were made
 * from.
 */
#include "tarvelo_capture_core/src/paragraph.h"

#include "tarvelo_capture_core/src/stable_sort.h"
#include "tarvelo_capture_core/src/unicode_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvelo::capture_core {

namespace {

constexpr double kColumnEdgeTolerance = 0.035;
constexpr double kColumnOverlap = 0.6;
constexpr double kIndent = 0.025;
constexpr double kTextSizeRatio = 1.2;

} // namespace

bool ParagraphReconstructor::comesBeforeInReadingOrder(const NormRect& a, const NormRect& b) {
    const double ca = a.centerY();
    const double cb = b.centerY();
    // Centres at 0.50, 0.51 and 0.52 show why the order is not transitive: each neighbouring pair
    // counts as one row and goes by left edge, but the outer pair differs by 0.02 and goes by
    // height.
    if (std::abs(ca - cb) > kSameRowTolerance)
        return ca > cb;
    return a.x < b.x;
}

QList<int> ParagraphReconstructor::readingOrder(const QList<OcrLine>& lines) {
    QList<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    stableSortBy(order, [&lines](int a, int b) {
        return comesBeforeInReadingOrder(lines[a].box, lines[b].box);
    });
    return order;
}

QString ParagraphReconstructor::cleaned(const QString& text) {
    return cleanedText(text);
}

bool ParagraphReconstructor::asksForGlue(const QString& cleanedLine) {
    // A dash set apart by a space ("any —") ends its line as a word does.
    if (cleanedLine.isEmpty() ||
        (cleanedLine.size() >= 2 && cleanedLine[cleanedLine.size() - 2] == u' '))
        return false;
    // A lone dash passes the size test above and still asks for glue.
    switch (codePointBefore(cleanedLine, cleanedLine.size())) {
    case U'-':
    case U'_':
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
        return true;
    default:
        return false;
    }
}

bool ParagraphReconstructor::breaksWord(const QString& lineText) {
    // Needs the text as read, because the soft hyphen does not survive into the flowed text.
    const QString text = trimWhiteSpace(lineText);
    return !text.isEmpty() && text.back() == QChar(u'\u00AD');
}

bool ParagraphReconstructor::_sameColumn(const NormRect& a, const NormRect& b) {
    if (std::abs(a.x - b.x) < kColumnEdgeTolerance)
        return true;
    // Negative when the boxes lie side by side, which fails the test. Dividing by the narrower
    // width lets a short line join a wide one: 0.20–0.40 inside 0.10–0.50 gives 0.20 / 0.20 = 1,
    // although the left edges are 0.10 apart.
    const double overlap = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    return overlap / std::min(a.width, b.width) > kColumnOverlap;
}

double ParagraphReconstructor::_median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    // The list is taken by value, so this sort leaves the caller's list alone.
    stableSortBy(values, [](double a, double b) { return a < b; });
    const qsizetype mid = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[mid];
    return (values[mid - 1] + values[mid]) / 2;
}

double ParagraphReconstructor::_localLeading(const QList<int>& column, const QList<OcrLine>& lines,
                                             qsizetype position) {
    const qsizetype n = column.size();
    QList<double> gaps;
    // Pair k joins lines k and k + 1, so position 5 of ten lines reads pairs 2 to 7. The ends of
    // the column cut the window short, and a column of one line has no pairs and a leading of 0.
    for (qsizetype k = std::max<qsizetype>(position - 3, 0); k < std::min(position + 3, n - 1);
         ++k) {
        const NormRect& upper = lines[column[k]].box;
        const NormRect& lower = lines[column[k + 1]].box;
        gaps.append(upper.y - lower.top());
    }
    return _median(gaps);
}

double ParagraphReconstructor::_max3(double h1, double h2) {
    // The floor keeps the height positive, so the limits scaled by it in _isBlockBreak do not
    // shrink to zero for flat boxes.
    return std::max({h1, h2, 0.0001});
}

bool ParagraphReconstructor::_differentTextSize(const NormRect& a, const NormRect& b) {
    const double smaller = std::min(a.height, b.height);
    const double larger = std::max(a.height, b.height);
    // Heights of 0.020 and 0.025 give 1.25 and count as different. A height of zero gives no ratio
    // and so never splits lines.
    return smaller > 0 && larger / smaller > kTextSizeRatio;
}

bool ParagraphReconstructor::_endsWithTerminator(const QString& text) {
    // Only the last character counts, so a full stop followed by a closing quotation mark is not a
    // terminator.
    const QString t = trimWhiteSpace(text);
    if (t.isEmpty())
        return false;
    switch (codePointBefore(t, t.size())) {
    case U'.':
    case U'!':
    case U'?':
    case U'。':
    case U'！':
    case U'？':
        return true;
    default:
        return false;
    }
}

bool ParagraphReconstructor::_startsNewBlock(const OcrLine& upper, const OcrLine& lower) {
    // Both signs are needed: an indent after an unfinished sentence stays in the paragraph.
    return lower.box.x - upper.box.x > kIndent && _endsWithTerminator(upper.text);
}

bool ParagraphReconstructor::_isBlockBreak(const OcrLine& upper, const OcrLine& lower,
                                           double leading) {
    const double h = _max3(upper.box.height, lower.box.height);
    const double gap = upper.box.y - lower.box.top();
    // With h 0.02 and leading 0.01, a gap below -0.01 (deep overlap) or above 0.015 breaks the
    // block. The last test caps the gap at one line height where the leading itself is wide.
    if (gap < -0.5 * h || gap > leading + 0.25 * h || gap > h)
        return true;
    return _differentTextSize(upper.box, lower.box) || _startsNewBlock(upper, lower);
}

QList<int> ParagraphReconstructor::paragraphLineIndices(int lineIndex,
                                                        const QList<OcrLine>& lines) {
    if (lineIndex < 0 || lineIndex >= lines.size())
        return {};
    const OcrLine& line = lines[lineIndex];
    if (line.paragraphId) {
        // `lines` is already in reading order, so index order is reading order.
        QList<int> paragraph;
        for (int j = 0; j < lines.size(); ++j) {
            if (lines[j].paragraphId == line.paragraphId)
                paragraph.append(j);
        }
        return paragraph;
    }

    QList<int> column;
    for (int j = 0; j < lines.size(); ++j) {
        if (_sameColumn(lines[j].box, line.box))
            column.append(j);
    }
    // Reading order puts lines of one row left to right, but the gaps between neighbours need
    // strict top-to-bottom order, so the column is sorted again by centre alone.
    stableSortBy(
        column, [&lines](int a, int b) { return lines[a].box.centerY() > lines[b].box.centerY(); });
    const qsizetype p = column.indexOf(lineIndex);
    // A line with a finite x always shares its own column, so this catches only an x that is not a
    // finite number.
    if (p < 0)
        return {lineIndex};

    // Measured once at the starting line, so both walks below use the same limit however far the
    // run grows.
    const double leading = _localLeading(column, lines, p);
    qsizetype last = p;
    while (last + 1 < column.size() &&
           !_isBlockBreak(lines[column[last]], lines[column[last + 1]], leading))
        ++last;
    qsizetype first = p;
    while (first > 0 && !_isBlockBreak(lines[column[first - 1]], lines[column[first]], leading))
        --first;
    return column.mid(first, last - first + 1);
}

FlowText ParagraphReconstructor::flowText(const QList<int>& lineIndices,
                                          const QList<OcrLine>& lines) {
    FlowText flow;
    bool glue = false;
    for (qsizetype k = 0; k < lineIndices.size(); ++k) {
        const int index = lineIndices[k];
        if (index < 0 || index >= lines.size())
            continue;
        const QString text = cleaned(lines[index].text);
        // The separator goes in before the span is recorded, so a span starts at its line's first
        // character. "one" and "two" give spans 0+3 and 4+3, while "well-" and "known" give 0+5
        // and 5+5.
        if (k > 0 && !glue)
            flow.text.append(QLatin1Char(' '));
        flow.spans.insert(index, {int(flow.text.size()), int(text.size())});
        flow.text.append(text);
        glue = k + 1 < lineIndices.size() && (asksForGlue(text) || breaksWord(lines[index].text));
    }
    return flow;
}

int ParagraphReconstructor::cursorOffset(const OcrLineSpan& span, int lineIndex,
                                         const std::optional<OcrToken>& token,
                                         const QList<OcrLine>& lines) {
    if (!token || token->line != lineIndex || lineIndex < 0 || lineIndex >= lines.size())
        return span.start;
    // Rebuilds the part before the token with white space collapsed, because the token's start
    // counts characters of the raw line and the span those of the cleaned one. In "  two  words" a
    // token at 7 gives the prefix " two ", 5 long; less the trimmed leading space that is 4, where
    // "words" starts in "two words".
    const QString& raw = lines[lineIndex].text;
    const qsizetype cut = std::clamp<qsizetype>(token->start, 0, raw.size());
    QString prefix;
    bool inRun = false;
    for (qsizetype i = 0; i < cut; ++i) {
        const bool space = isWhiteSpace(raw[i].unicode());
        if (!space)
            prefix.append(raw[i]);
        else if (!inRun)
            prefix.append(QLatin1Char(' '));
        inRun = space;
    }
    qsizetype d = prefix.size();
    if (prefix.startsWith(QLatin1Char(' ')))
        --d;
    // The cap keeps the offset inside this line's span.
    return span.start + int(std::min<qsizetype>(d, span.length));
}

} // namespace tarvelo::capture_core
