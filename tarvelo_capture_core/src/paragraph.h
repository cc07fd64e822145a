#pragma once

#include "tarvelo_capture_core/src/geometry.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"
#include "tarvelo_capture_core/src/tokenizer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace tarvelo::capture_core {

// Where one line's cleaned text lies in a flowed paragraph, in UTF-16 code units.
struct OcrLineSpan {
    int start = 0;
    int length = 0;

    friend bool operator==(const OcrLineSpan&, const OcrLineSpan&) = default;
};

// A paragraph flowed into one text, with the span of every line (by reading-order index).
struct FlowText {
    QString text;
    QMap<int, OcrLineSpan> spans;
};

// Reading order of lines and the paragraph around a line, from geometry alone. Stateless;
// line indices are indices into the reading-ordered list unless a function says otherwise.
// Members whose names begin with "_" are steps, public so tests can reach them.
struct ParagraphReconstructor {
    // Lines whose vertical centres differ by more than this are ordered top to bottom.
    static constexpr double kSameRowTolerance = 0.015;

    // a before b: the higher centre first when the centres differ by more than the
    // tolerance, else the smaller left edge first. Not transitive near the tolerance.
    static bool comesBeforeInReadingOrder(const NormRect& a, const NormRect& b);

    // The indices 0 … n−1 of `lines` (in any order) in reading order; lines that compare
    // equal keep their order. Safe for any geometry (see stableSortBy).
    static QList<int> readingOrder(const QList<OcrLine>& lines);

    // The lines of line `lineIndex`'s paragraph, top to bottom: those sharing its
    // paragraphId, else the run of its column between two block breaks. Always holds
    // `lineIndex`; empty only when the index is outside the list.
    static QList<int> paragraphLineIndices(int lineIndex, const QList<OcrLine>& lines);

    // Joins the lines' cleaned texts with one space, or with nothing after a line ending in
    // a dash or underscore joined to its word (the dash stays) or in a soft hyphen (dropped).
    static FlowText flowText(const QList<int>& lineIndices, const QList<OcrLine>& lines);

    // The pointer's offset in the flowed text: where the token starts within line
    // `lineIndex`'s span, or the span's start without a token on that line.
    static int cursorOffset(const OcrLineSpan& span, int lineIndex,
                            const std::optional<OcrToken>& token, const QList<OcrLine>& lines);

    // White-space runs to one space, trimmed.
    static QString cleaned(const QString& text);

    // Whether a cleaned line's text ends in a dash or underscore joined to the word before it,
    // so that the next line runs on from it without a space.
    static bool asksForGlue(const QString& cleanedLine);

    // Whether a line's text as read ends in a soft hyphen: the recogniser's mark of a word
    // broken at the line's end, which runs on into the next line's first word without it.
    static bool breaksWord(const QString& lineText);

    static bool _sameColumn(const NormRect& a, const NormRect& b);
    // The median gap of up to three line pairs above and below `position` of the column.
    static double _localLeading(const QList<int>& column, const QList<OcrLine>& lines,
                                qsizetype position);
    static double _median(QList<double> values);
    static bool _isBlockBreak(const OcrLine& upper, const OcrLine& lower, double leading);
    static double _max3(double h1, double h2);
    static bool _differentTextSize(const NormRect& a, const NormRect& b);
    static bool _startsNewBlock(const OcrLine& upper, const OcrLine& lower);
    static bool _endsWithTerminator(const QString& text);
};

} // namespace tarvelo::capture_core
