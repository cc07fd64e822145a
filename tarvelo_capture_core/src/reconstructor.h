#pragma once

#include "tarvelo_capture_core/src/capture_result.h"
#include "tarvelo_capture_core/src/geometry.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"
#include "tarvelo_capture_core/src/sentence_context.h"
#include "tarvelo_capture_core/src/tokenizer.h"

#include <QList>
#include <optional>

namespace tarvelo::capture_core {

// Rebuilds the unit, sentence and context under the pointer from a snapshot. Stateless;
// every function is pure. `lines` is always the reading-ordered line list, and every line
// index means that list. Members whose names begin with "_" are the steps of
// reconstruction, public so tests can reach them.
class CaptureReconstructor {
public:
    // The unit under the pointer (or the one-line selection), its sentence and context
    // from the recognised lines. Never throws; a snapshot without lines gives an empty
    // result with confidence 0.
    static CaptureResult reconstruct(const OcrSnapshot& snapshot);

    // The sentence and context of a usable visual span; none for an unusable span.
    static std::optional<LearningContext>
    _visualLearningText(const std::optional<CursorVisualSpan>& span);
    // The sentence and context from the paragraph of the pointer's line (else the token's
    // line); empty when neither lies in the list.
    static LearningContext _geometricLearningText(std::optional<int> lineIndex,
                                                  const std::optional<OcrToken>& token,
                                                  const QList<OcrLine>& lines);

    // Slack of the line hit test beyond the box, horizontally and vertically.
    static constexpr double kLineSlackX = 0.008;
    static constexpr double kLineSlackY = 0.01;
    // The nearest line counts only below this distance.
    static constexpr double kNearestLineLimit = 0.06;
    // Slack of the token hit test.
    static constexpr double kTokenSlackX = 0.003;
    static constexpr double kTokenSlackY = 0.006;
    // The nearest token counts only below this distance.
    static constexpr double kNearestTokenLimit = 0.035;

    // The line under the point: an exact hit beats a slack hit; among hits of one kind the
    // vertical centre nearest the point wins, the earlier line on a tie.
    static std::optional<int> _lineIndexAt(const NormPoint& point, const QList<OcrLine>& lines);
    // The line nearest the point by _normalizedDistance, when below the limit.
    static std::optional<int> _nearestLineIndex(const NormPoint& point,
                                                const QList<OcrLine>& lines);
    // The token whose slack box holds the point, lowest hit score first.
    static std::optional<OcrToken> _tokenAt(const NormPoint& point, const QList<OcrToken>& tokens,
                                            std::optional<int> lineIndex);
    // The token nearest the point, when below the limit; ties go to the lower score.
    static std::optional<OcrToken> _nearestToken(const NormPoint& point,
                                                 const QList<OcrToken>& tokens,
                                                 std::optional<int> lineIndex);
    // 8·dx + 4·dy + |box centre x − point x| + 0.05·width; lower is better.
    static double _tokenHitScore(const OcrToken& token, const NormPoint& point);
    // Euclidean distance from the point to the box; 0 inside.
    static double _normalizedDistance(const NormPoint& point, const NormRect& box);
    // The tokens of that line, or all tokens when no line is given.
    static QList<OcrToken> _filteredTokens(const QList<OcrToken>& tokens,
                                           std::optional<int> lineIndex);

    // A visual span flowed into one text: its segments joined by "\n", and the pointer's
    // offset in it, from the anchor's run (or the first segment of the anchor's line).
    struct FlowedSpan {
        int offset = 0;
        QString text;
    };
    static FlowedSpan _flowVisualSpan(const CursorVisualSpan& span);
    // The token's text, or with the rest of its word on the line before or after where a
    // soft hyphen broke it at that line's end.
    static QString _wordAcrossBreak(const OcrToken& token, const QList<OcrToken>& tokens,
                                    const QList<OcrLine>& lines);

    // Selection reading. A line is inside a selection rectangle when its vertical centre
    // lies within it and the two overlap horizontally.
    static bool _lineInsideSelection(const NormRect& lineBox, const NormRect& rect);
    // The cleaned texts of the lines inside, in reading order, joined by one space.
    static QString _textOfLines(const NormRect& rect, const QList<OcrLine>& lines);
    // The best confidence among the lines inside; 0 when none is.
    static double _maxConfidenceInSelection(const NormRect& rect, const QList<OcrLine>& lines);
    // The selected characters of the one line inside, when they are whole words and not a
    // sentence; otherwise none.
    static std::optional<QString> _selectionUnitOverride(const NormRect& rect,
                                                         const QList<OcrLine>& lines);

    // The characters of a line whose boxes' horizontal centres lie within the rectangle;
    // start and end are −1 when none is.
    struct SelectedSubstring {
        QString text;
        int start = -1;
        int end = -1;
    };
    static SelectedSubstring
    _selectedSubstringOnLine(const QString& text, const NormRect& lineBox, const NormRect& rect,
                             const std::optional<QList<NormRect>>& charBoxes);
    // Whether [start, end) cuts a Latin word at either edge: the code unit just outside is
    // a Latin word character and the selected code unit just inside is a letter or mark.
    static bool _cutsThroughLatinWord(const QString& text, int start, int end);
    // A letter or mark that is not Han, as one code unit.
    static bool _isLatinWordChar(const QString& text, int index);
};

} // namespace tarvelo::capture_core
