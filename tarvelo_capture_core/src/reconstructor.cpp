/*
 * Turns a snapshot of recognised lines into the word, sentence and context under the pointer. The
 * lines are put in reading order and cut into tokens, then the pointer is matched to a line and a
 * token. Sentence and context come from the first source that yields text: the selection, the
 * visual span, then the paragraph built from geometry. The word is chosen separately, from a
 * one-line selection or else from the token, joined across a line break where a soft hyphen split
 * it. Output is sanitised at the end, after the offsets into the flowed text have been used.
 */
#include "tarvelo_capture_core/src/reconstructor.h"

#include "tarvelo_capture_core/src/paragraph.h"
#include "tarvelo_capture_core/src/surface_unit.h"
#include "tarvelo_capture_core/src/unicode_text.h"

#include <algorithm>

namespace tarvelo::capture_core {

CaptureResult CaptureReconstructor::reconstruct(const OcrSnapshot& snapshot) {
    CaptureResult result;
    if (snapshot.lines.isEmpty()) {
        result.confidence = 0;
        return result;
    }

    // From here on line numbers mean this reordered copy. Tokens carry the same numbers, so an
    // index into snapshot.lines must not be mixed in.
    QList<OcrLine> lines;
    lines.reserve(snapshot.lines.size());
    for (const int index : ParagraphReconstructor::readingOrder(snapshot.lines))
        lines.append(snapshot.lines[index]);

    QList<OcrToken> tokens;
    for (int i = 0; i < lines.size(); ++i)
        tokens.append(Tokenizer::_nativeTokensForLine(lines[i].text, i, lines[i].wordRuns));

    const NormPoint& pointer = snapshot.cursor;
    // The search loosens step by step: a line under the pointer, then the nearest line, then a
    // token on that line by hit and by distance.
    std::optional<int> line = _lineIndexAt(pointer, lines);
    if (!line)
        line = _nearestLineIndex(pointer, lines);
    std::optional<OcrToken> token = _tokenAt(pointer, tokens, line);
    if (!token)
        token = _nearestToken(pointer, tokens, line);
    // Matters when a line was found but has no token close enough; the token may then lie on
    // another line. cursorOffset sees the mismatch and falls back to the start of the line's span.
    if (!token)
        token = _nearestToken(pointer, tokens, std::nullopt);

    QString selectionText;
    if (snapshot.selectionRect)
        selectionText = _textOfLines(*snapshot.selectionRect, lines);

    std::optional<QString> unitOverride;
    if (!selectionText.isEmpty()) {
        // A selection is used as it stands, clipped, for both sentence and context, with no
        // sentence search around the pointer.
        const QString clipped = LearningContextBuilder::_clipped(selectionText);
        result.sentence = clipped;
        result.context = clipped;
        result.confidence = _maxConfidenceInSelection(*snapshot.selectionRect, lines);
        unitOverride = _selectionUnitOverride(*snapshot.selectionRect, lines);
        result.source = CaptureContextSource::selection;
    } else {
        std::optional<LearningContext> learning = _visualLearningText(snapshot.cursorVisualSpan);
        // Always gives a value, though perhaps an empty one, so the dereferences below hold.
        if (!learning)
            learning = _geometricLearningText(line, token, lines);
        result.sentence = learning->sentence;
        result.context = learning->context;
        // The pointer's line goes before the token's line, as in _geometricLearningText, so the
        // confidence belongs to the line the paragraph was built around.
        const std::optional<int> confidenceLine = line    ? line
                                                  : token ? std::optional(token->line)
                                                          : std::nullopt;
        result.confidence = confidenceLine && *confidenceLine >= 0 && *confidenceLine < lines.size()
                                ? lines[*confidenceLine].confidence
                                : 0;
        result.source = CaptureContextSource::ocr;
    }

    // A selection that gives no unit, such as one over several lines, still leaves the token under
    // the pointer as the word.
    const std::optional<QString> rawUnit =
        unitOverride ? unitOverride
        : token      ? std::optional(_wordAcrossBreak(*token, tokens, lines))
                     : std::nullopt;
    if (rawUnit) {
        const QString word = surfaceUnit(*rawUnit);
        if (!word.isEmpty())
            result.word = word;
    }

    // Has to follow the building of the context, which takes an offset into the flowed text as it
    // was before sanitising.
    if (result.sentence)
        result.sentence = LearningContextBuilder::sanitizeOutput(*result.sentence);
    result.context = LearningContextBuilder::sanitizeOutput(result.context);

    // Taken whenever a span is present, even if the text came from the selection or from geometry.
    if (snapshot.cursorVisualSpan) {
        result.detectedLanguage = snapshot.cursorVisualSpan->detectedLanguage;
        result.detectedLanguageConfidence = snapshot.cursorVisualSpan->detectedLanguageConfidence;
    }
    return result;
}

QString CaptureReconstructor::_wordAcrossBreak(const OcrToken& token, const QList<OcrToken>& tokens,
                                               const QList<OcrLine>& lines) {
    const auto lastOn = [&tokens](int line) -> const OcrToken* {
        const OcrToken* last = nullptr;
        for (const OcrToken& t : tokens) {
            if (t.line == line && (!last || t.start > last->start))
                last = &t;
        }
        return last;
    };
    const auto firstOn = [&tokens](int line) -> const OcrToken* {
        const OcrToken* first = nullptr;
        for (const OcrToken& t : tokens) {
            if (t.line == line && (!first || t.start < first->start))
                first = &t;
        }
        return first;
    };
    const auto broken = [&lines](int line) {
        return line >= 0 && line < lines.size() &&
               ParagraphReconstructor::breaksWord(lines[line].text);
    };
    const OcrToken* last = lastOn(token.line);
    // Tokens are compared by line and start. Only the last token of a broken line continues on the
    // next: "recon" plus a soft hyphen, then "struct", becomes "reconstruct" whichever half is
    // pointed at.
    if (broken(token.line) && last && last->start == token.start) {
        if (const OcrToken* next = firstOn(token.line + 1))
            return QString(token.text + next->text).remove(QChar(u'\u00AD'));
    }
    // Reached when the join forward gave nothing; mirrors it for a first token whose beginning is
    // on the line before.
    const OcrToken* first = firstOn(token.line);
    if (broken(token.line - 1) && first && first->start == token.start) {
        if (const OcrToken* previous = lastOn(token.line - 1))
            return QString(previous->text + token.text).remove(QChar(u'\u00AD'));
    }
    return token.text;
}

std::optional<LearningContext>
CaptureReconstructor::_visualLearningText(const std::optional<CursorVisualSpan>& span) {
    if (!span || !span->isUsable())
        return std::nullopt;
    const FlowedSpan flowed = _flowVisualSpan(*span);
    // Blank text counts as no result, which sends reconstruct on to the geometric path.
    if (trimWhiteSpace(flowed.text).isEmpty())
        return std::nullopt;
    return LearningContextBuilder::build(flowed.text, flowed.offset);
}

LearningContext CaptureReconstructor::_geometricLearningText(std::optional<int> lineIndex,
                                                             const std::optional<OcrToken>& token,
                                                             const QList<OcrLine>& lines) {
    const std::optional<int> index = lineIndex ? lineIndex
                                     : token   ? std::optional(token->line)
                                               : std::nullopt;
    if (!index || *index < 0 || *index >= lines.size())
        return {};
    const FlowText flow = ParagraphReconstructor::flowText(
        ParagraphReconstructor::paragraphLineIndices(*index, lines), lines);
    if (!flow.text.isEmpty() && flow.spans.contains(*index)) {
        const int offset =
            ParagraphReconstructor::cursorOffset(flow.spans.value(*index), *index, token, lines);
        return LearningContextBuilder::build(flow.text, offset);
    }
    // Reached when the paragraph gave no text or no span for this line; the line's own cleaned
    // text then serves as both sentence and context.
    const QString own = cleanedText(lines[*index].text);
    return {own.isEmpty() ? std::nullopt : std::optional<QString>(own), own};
}

CaptureReconstructor::FlowedSpan
CaptureReconstructor::_flowVisualSpan(const CursorVisualSpan& span) {
    if (span.segments.isEmpty())
        return {0, span.text};
    const CursorVisualSpanAnchor& anchor = span.anchor;
    FlowedSpan flowed;
    std::optional<qsizetype> anchorOffset;
    std::optional<qsizetype> lineStart;
    bool glue = false;
    for (qsizetype k = 0; k < span.segments.size(); ++k) {
        const OcrVisualRun& segment = span.segments[k];
        // A line broken after a hyphen runs on without the break, as in flowText.
        if (k > 0 && !glue)
            flowed.text.append(QLatin1Char('\n'));
        // Decides the separator before the next segment. The segment is cleaned for the dash test,
        // but the soft hyphen test needs it as read.
        glue = ParagraphReconstructor::asksForGlue(ParagraphReconstructor::cleaned(segment.text)) ||
               ParagraphReconstructor::breaksWord(segment.text);
        const qsizetype start = flowed.text.size();
        if (!anchorOffset && segment.lineIndex == anchor.lineIndex &&
            segment.runIndex == anchor.runIndex) {
            // The anchor counts from the start of its line and the segment starts at range.start,
            // so the difference is the place within the segment. With "ab" and "cdef" joined by a
            // line break, an anchor at 12 and a range start of 10 give 3 + 2 = 5, the "e". The
            // 64-bit arithmetic keeps the subtraction from overflowing.
            const qint64 within =
                anchor.utf16Offset < 0
                    ? 0
                    : std::clamp<qint64>(qint64(anchor.utf16Offset) - segment.range.start, 0,
                                         segment.text.size());
            anchorOffset = start + within;
        }
        if (!lineStart && anchor.lineIndex >= 0 && segment.lineIndex == anchor.lineIndex)
            lineStart = start;
        // Appended uncleaned, so code units keep their places and the offset above stays right.
        flowed.text.append(segment.text);
    }
    // Falls back from the anchor's run to the first segment of its line, then to the start of the
    // text.
    flowed.offset = int(anchorOffset.value_or(lineStart.value_or(0)));
    return flowed;
}

} // namespace tarvelo::capture_core
