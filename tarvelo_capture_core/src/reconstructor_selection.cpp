/*
 * Reads the text a selection rectangle covers, at two levels. Whole lines whose centres lie in the
 * rectangle supply the selected text and its confidence. When exactly one line is inside, its
 * characters are tested one by one to find the selected unit, which is refused if it cuts a Latin
 * word or reads as a sentence. Both levels go by box centres, so a rectangle drawn a little too
 * small or too large still picks the same text.
 */
#include "tarvelo_capture_core/src/paragraph.h"
#include "tarvelo_capture_core/src/reconstructor.h"
#include "tarvelo_capture_core/src/stable_sort.h"
#include "tarvelo_capture_core/src/text_shape.h"
#include "tarvelo_capture_core/src/unicode_text.h"

#include <QStringList>
#include <algorithm>

// Selection reading of CaptureReconstructor: what the user highlighted around the pointer.
namespace tarvelo::capture_core {

namespace {

QList<int> linesInside(const NormRect& rect, const QList<OcrLine>& lines) {
    QList<int> inside;
    for (int i = 0; i < lines.size(); ++i) {
        if (CaptureReconstructor::_lineInsideSelection(lines[i].box, rect))
            inside.append(i);
    }
    return inside;
}

bool isLetterOrMarkUnit(const QString& text, qsizetype index) {
    return isLetterOrMark(text[index].unicode());
}

} // namespace

bool CaptureReconstructor::_lineInsideSelection(const NormRect& lineBox, const NormRect& rect) {
    const double centre = lineBox.centerY();
    // Vertically the centre decides: a line from 0.40 to 0.44 is inside a rectangle starting at
    // 0.41 but not one starting at 0.43. Horizontally the test is strict, so boxes that merely
    // touch at an edge do not overlap.
    return rect.y <= centre && centre <= rect.top() && rect.x < lineBox.right() &&
           lineBox.x < rect.right();
}

QString CaptureReconstructor::_textOfLines(const NormRect& rect, const QList<OcrLine>& lines) {
    QList<int> inside = linesInside(rect, lines);
    stableSortBy(inside, [&lines](int a, int b) {
        return ParagraphReconstructor::comesBeforeInReadingOrder(lines[a].box, lines[b].box);
    });
    QStringList texts;
    for (const int i : inside) {
        const QString text = cleanedText(lines[i].text);
        // Skipping empty texts keeps the join from leaving double spaces.
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QLatin1Char(' '));
}

double CaptureReconstructor::_maxConfidenceInSelection(const NormRect& rect,
                                                       const QList<OcrLine>& lines) {
    double best = 0;
    for (const int i : linesInside(rect, lines))
        best = std::max(best, lines[i].confidence);
    return best;
}

std::optional<QString> CaptureReconstructor::_selectionUnitOverride(const NormRect& rect,
                                                                    const QList<OcrLine>& lines) {
    const QList<int> inside = linesInside(rect, lines);
    // With several lines or none there is no single unit, and reconstruct falls back to the token
    // under the pointer.
    if (inside.size() != 1)
        return std::nullopt;
    const OcrLine& line = lines[inside.front()];
    const SelectedSubstring selected =
        _selectedSubstringOnLine(line.text, line.box, rect, line.charBoxes);
    // A start of -1 means no character was selected; the empty text is then turned away below.
    if (selected.start >= 0 && _cutsThroughLatinWord(line.text, selected.start, selected.end))
        return std::nullopt;
    const QString unit = cleanedText(selected.text);
    if (unit.isEmpty() || looksLikeSentence(unit))
        return std::nullopt;
    return unit;
}

CaptureReconstructor::SelectedSubstring
CaptureReconstructor::_selectedSubstringOnLine(const QString& text, const NormRect& lineBox,
                                               const NormRect& rect,
                                               const std::optional<QList<NormRect>>& charBoxes) {
    const std::optional<QList<NormRect>> boxes = Tokenizer::refineCharBoxes(text, charBoxes);
    // The weight estimate of tokenBoundingBox, kept as a running prefix so a long line
    // costs linear time.
    const double total = std::max(Tokenizer::_weight(text, 0, text.size()), 1.0);
    double before = 0;
    SelectedSubstring selected;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is stepped over as one character, so a selection cannot split it.
        const int units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const double weight = Tokenizer::_weight(text, i, i + units);
        NormRect box;
        // A measured box goes first. Otherwise the line's width is shared out by weight: with
        // weights 1, 1 and 2 on a line at 0.2 that is 0.4 wide, the third character starts at 0.2
        // + 2/4 × 0.4 = 0.4, is 0.2 wide and has its centre at 0.5.
        if (const std::optional<NormRect> measured =
                Tokenizer::_accurateTokenBox(boxes, i, units, lineBox))
            box = *measured;
        else
            box = {lineBox.x + before / total * lineBox.width, lineBox.y,
                   lineBox.width * weight / total, lineBox.height};
        const double centre = box.centerX();
        if (rect.x <= centre && centre <= rect.right()) {
            selected.text.append(text.sliced(i, units));
            if (selected.start < 0)
                selected.start = i;
            // start stays at the first selected character while end moves to just past the latest,
            // giving a half-open range in code units of the raw line.
            selected.end = i + units;
        }
        // Must grow for unselected characters too, since it places the next estimated box.
        before += weight;
        i += units;
    }
    return selected;
}

bool CaptureReconstructor::_isLatinWordChar(const QString& text, int index) {
    // The range check lets callers ask about a neighbour beyond either end of the text.
    if (index < 0 || index >= text.size())
        return false;
    const QString unit = text.sliced(index, 1);
    return !Tokenizer::isHanRun(unit) && isLetterOrMarkUnit(text, index);
}

bool CaptureReconstructor::_cutsThroughLatinWord(const QString& text, int start, int end) {
    const int length = int(text.size());
    if (start < 1 && end >= length)
        return false;
    // Each edge needs a letter on both sides to count as a cut. In "reading aloud", [0, 4) ends
    // between "d" and "i" and is refused, while [0, 7) ends before a space and passes. An edge at
    // the end of the text has no outer neighbour and cannot cut.
    const bool cutsStart = start >= 1 && start < length && _isLatinWordChar(text, start - 1) &&
                           isLetterOrMarkUnit(text, start);
    const bool cutsEnd = end >= 1 && end < length && _isLatinWordChar(text, end) &&
                         isLetterOrMarkUnit(text, end - 1);
    return cutsStart || cutsEnd;
}

} // namespace tarvelo::capture_core
