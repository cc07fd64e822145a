/*
 * Finds the line, run and character nearest the pointer and grows a block of text from there, row
 * by row. buildCursorVisualSpan fixes the anchor first, takes the expected row gap from
 * lineCadenceReference, then repeats expandVisualSpan on a side until no row fits. Each new row is
 * checked against the row before it and against the anchor, so small steps cannot add up to a
 * drift. Boxes and pointer are fractions of the image with y growing upward, and distances are
 * scaled to pixels. Rows are told apart by their line index, which therefore has to be unique
 * within the lines.
 */
#include "capture_native/host/capture/capture_engine/visual_span.h"

#include "capture_native/host/capture/capture_engine/snapshot_map.h"
#include "capture_native/host/capture/text/language_detection.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarvelo::host {
namespace {

// Weights of the character and row choices.
constexpr double outsideDistanceWeight = 10;
// Twenty pixels of sideways offset weigh as much as one pixel of row gap.
constexpr double centreOffsetWeight = 0.05;

double midX(const QRectF& box) {
    return box.x() + box.width() / 2;
}
double midY(const QRectF& box) {
    return box.y() + box.height() / 2;
}

// Zero inside the box, else the distance to its nearest edge or corner. Each axis is scaled before
// they are combined, because equal fractions of width and height are different lengths. In a 1000
// by 500 image, a pointer 0.03 right of the box and 0.08 above it is 30 and 40 px off, so 50 px
// away.
double outsideDistance(const QRectF& box, double x, double y, int width, int height) {
    const double ox = std::max({minX(box) - x, x - maxX(box), 0.0});
    const double oy = std::max({minY(box) - y, y - maxY(box), 0.0});
    return std::hypot(ox * width, oy * height);
}

// Unlike outsideDistance this still tells boxes apart when the pointer lies inside more than one.
double centreDistance(const QRectF& box, double x, double y, int width, int height) {
    return std::hypot((x - midX(box)) * width, (y - midY(box)) * height);
}

// Measured from centre to centre, so it is the pitch of the rows and not the blank space between
// them.
double rowGap(const QRectF& a, const QRectF& b, int height) {
    return std::abs(midY(a) - midY(b)) * height;
}

// The overlap is compared with the narrower box, so a short last line under a wide paragraph still
// counts in full: 100 px wholly below 600 px gives 1, not a sixth. The early return also keeps a
// zero width out of the division.
bool shareColumn(const QRectF& a, const QRectF& b, int width, const VisualSpanTuning& tuning) {
    const double narrower = std::min(a.width(), b.width()) * width;
    if (narrower <= 0)
        return false;
    const double overlap = std::max(0.0, std::min(maxX(a), maxX(b)) - std::max(minX(a), minX(b)));
    return overlap * width / narrower >= tuning.visualSpanColumnOverlapRatio;
}

// Zero when the boxes touch or overlap, however little.
double horizontalGap(const QRectF& a, const QRectF& b, int width) {
    if (maxX(a) < minX(b))
        return (minX(b) - maxX(a)) * width;
    if (maxX(b) < minX(a))
        return (minX(a) - maxX(b)) * width;
    return 0;
}

// The answer decides where the block may grow: a whole line both ways, a left run only upward, a
// right run only downward, a middle run not at all. The comparison with the first and last run
// relies on the runs being in line order.
QString anchorPosition(const VisualLineInfo& line, const VisualTextRun& run) {
    if (line.runs.size() < 2)
        return QStringLiteral("whole");
    if (run.runIndex == line.runs.front().runIndex)
        return QStringLiteral("left");
    if (run.runIndex == line.runs.back().runIndex)
        return QStringLiteral("right");
    return QStringLiteral("middle");
}

// Stores the number as a 64-bit variant, even when it comes from an int literal such as the schema
// version.
QVariant integer(qint64 value) {
    return QVariant::fromValue<qint64>(value);
}

} // namespace

// On a tie the earlier run stays, since only a strictly smaller distance replaces it.
std::optional<VisualTextRun> nearestRun(const VisualLineInfo& line, int imageWidth, int imageHeight,
                                        double cursorX, double cursorY) {
    if (line.runs.empty())
        return std::nullopt;
    const VisualTextRun* best = &line.runs.front();
    double bestDistance = outsideDistance(best->box, cursorX, cursorY, imageWidth, imageHeight);
    for (const VisualTextRun& run : line.runs) {
        const double distance = outsideDistance(run.box, cursorX, cursorY, imageWidth, imageHeight);
        if (distance < bestDistance) {
            best = &run;
            bestDistance = distance;
        }
    }
    return *best;
}

// Glyphs belong to the line, so those that start outside the run's half-open range are passed
// over, as are whitespace and empty boxes.
qint64 cursorUTF16Offset(const VisualLineInfo& line, const VisualTextRun& run, int imageWidth,
                         int imageHeight, double cursorX, double cursorY) {
    std::optional<qint64> best;
    double bestScore = 0;
    for (const GlyphMetric& glyph : line.glyphs) {
        if (glyph.isWhitespace || glyph.box.isEmpty() || glyph.utf16Start < run.utf16Start ||
            glyph.utf16Start >= run.utf16End)
            continue;
        // The weight makes a glyph under the pointer beat a narrow neighbour with a closer centre.
        // Inside a wide glyph, 12 px from its centre, the score is 12; a neighbour that starts 3
        // px away with its centre at 5 px scores 35.
        const double score = outsideDistanceWeight * outsideDistance(glyph.box, cursorX, cursorY,
                                                                     imageWidth, imageHeight) +
                             centreDistance(glyph.box, cursorX, cursorY, imageWidth, imageHeight);
        if (!best || score < bestScore) {
            best = glyph.utf16Start;
            bestScore = score;
        }
    }
    return best.value_or(run.utf16Start);
}

// Taking the smallest gap means that rows further off or past a paragraph break do not widen the
// expected spacing: of gaps 30, 45 and 30 the result is 30. Lines on both sides of the anchor
// count, and the result is none when no line qualifies.
std::optional<double> lineCadenceReference(const VisualLineInfo& anchor,
                                           const std::vector<VisualLineInfo>& lines, int imageWidth,
                                           int imageHeight, const VisualSpanTuning& tuning) {
    std::optional<double> smallest;
    const double hA = anchor.estimatedTextHeightPx;
    for (const VisualLineInfo& line : lines) {
        if (line.index == anchor.index)
            continue;
        if (!shareColumn(line.box, anchor.box, imageWidth, tuning) &&
            horizontalGap(line.box, anchor.box, imageWidth) >
                tuning.visualSpanAnchorHorizontalGapToLineHeightRatio * hA)
            continue;
        const double gap = rowGap(line.box, anchor.box, imageHeight);
        const double hL = line.estimatedTextHeightPx;
        // Pieces of the anchor's own row have almost the same centre and would give a false, tiny
        // spacing. For 20 px lines the default limits here and below keep gaps from 10 to 48 px.
        if (tuning.visualSpanMinimumRowSeparationRatio * std::min(hL, hA) > gap)
            continue;
        if (gap > tuning.visualSpanMaxLineCadenceToLineHeightRatio * std::max(hL, hA))
            continue;
        if (!smallest || gap < *smallest)
            smallest = gap;
    }
    return smallest;
}

// Distance is taken between centres, so a short run in the middle of the reference can win over a
// wide one that overlaps it more.
std::optional<VisualTextRun> alignedRun(const VisualLineInfo& line, const VisualTextRun& reference,
                                        int imageWidth) {
    if (line.runs.empty())
        return std::nullopt;
    const VisualTextRun* best = nullptr;
    double bestOffset = 0;
    for (const VisualTextRun& run : line.runs) {
        const double offset = std::abs(midX(run.box) - midX(reference.box)) * imageWidth;
        if (!best || offset < bestOffset) {
            best = &run;
            bestOffset = offset;
        }
    }
    return *best;
}

// Filters the lines down to those that can continue the block, then keeps the one with the best
// score; none ends the growth on this side. The caller has to put the anchor's index into usedRows
// before the first step, as the size of that set tells which step this is.
std::optional<SpanStep> expandVisualSpan(SpanDirection direction, const VisualLineInfo& current,
                                         const VisualTextRun& currentRun,
                                         const VisualLineInfo& anchor,
                                         const std::vector<VisualLineInfo>& lines,
                                         const QSet<qint64>& usedRows,
                                         std::optional<double> cadence, int imageWidth,
                                         int imageHeight, const VisualSpanTuning& tuning) {
    const auto beyond = [direction](const QRectF& candidate, const QRectF& reference) {
        // Box y grows upward, so a row further up has the larger centre.
        return direction == SpanDirection::upward ? midY(candidate) > midY(reference)
                                                  : midY(candidate) < midY(reference);
    };
    const double hC = current.estimatedTextHeightPx;
    const double hA = anchor.estimatedTextHeightPx;
    std::optional<SpanStep> best;
    double bestScore = 0;
    for (const VisualLineInfo& line : lines) {
        if (usedRows.contains(line.index) || !beyond(line.box, current.box))
            continue;
        const double gap = rowGap(line.box, current.box, imageHeight);
        const double hL = line.estimatedTextHeightPx;
        if (tuning.visualSpanMinimumRowSeparationRatio * std::min(hC, hL) > gap)
            continue;
        if (gap > tuning.visualSpanMaxLineCadenceToLineHeightRatio * std::max({hC, hL, hA}))
            continue;
        // By default a cadence of 30 px with a 20 px anchor allows 10.5 px either way, so gaps
        // from 19.5 to 40.5 pass. For small text the 8 px minimum takes over.
        if (cadence &&
            std::abs(gap - *cadence) >
                std::max(tuning.visualSpanMinimumLineCadenceTolerancePx,
                         tuning.visualSpanLineCadenceToleranceRatio * std::max(*cadence, hA)))
            continue;
        if (!shareColumn(line.box, current.box, imageWidth, tuning) &&
            horizontalGap(line.box, current.box, imageWidth) >
                tuning.visualSpanHorizontalGapToLineHeightRatio * hA)
            continue;
        // The default limit against the anchor is tighter than the one against the previous row,
        // 0.5 against 1.5 line heights, which stops the block from wandering sideways over several
        // rows.
        if (!shareColumn(line.box, anchor.box, imageWidth, tuning) &&
            horizontalGap(line.box, anchor.box, imageWidth) >
                tuning.visualSpanAnchorHorizontalGapToLineHeightRatio * hA)
            continue;
        const double p = line.estimatedTextHeightPt;
        const double q = anchor.estimatedTextHeightPt;
        // Sizes are compared with the anchor and not the previous row, so they cannot creep. By
        // default, next to a 12 pt anchor, 17 pt passes (5 against 5.95) and 19 pt does not (7
        // against 6.65).
        if (std::abs(p - q) >
            std::max(tuning.visualSpanAnchorFontToleranceRatio * std::max(std::abs(p), std::abs(q)),
                     tuning.visualSpanMinimumFontTolerancePt))
            continue;
        // Only the anchor is in the set at the first step. By default a row 40 px from the anchor
        // with another 25 px beyond it is left out, as 0.75 times 40 is 30; at 30 px from the
        // anchor it gives 22.5 and stays.
        if (usedRows.size() == 1) {
            // A first row that sits closer to a row beyond it belongs with that row.
            std::optional<double> nearestBeyond;
            for (const VisualLineInfo& other : lines) {
                if (other.index == line.index || usedRows.contains(other.index) ||
                    !beyond(other.box, line.box))
                    continue;
                if (!shareColumn(other.box, line.box, imageWidth, tuning) &&
                    horizontalGap(other.box, line.box, imageWidth) >
                        tuning.visualSpanHorizontalGapToLineHeightRatio * hL)
                    continue;
                const double d = rowGap(other.box, line.box, imageHeight);
                if (!nearestBeyond || d < *nearestBeyond)
                    nearestBeyond = d;
            }
            if (nearestBeyond && tuning.visualSpanBoundElsewhereRatio * gap > *nearestBeyond)
                continue;
        }
        const std::optional<VisualTextRun> run = alignedRun(line, currentRun, imageWidth);
        if (!run)
            continue;
        // With a known cadence the most regular row wins, not the closest. At a cadence of 30, a
        // gap of 32 with a 20 px offset scores 3 and beats a gap of 30 with a 100 px offset, which
        // scores 5.
        const double score =
            (cadence ? std::abs(gap - *cadence) : gap) +
            centreOffsetWeight * std::abs(midX(run->box) - midX(currentRun.box)) * imageWidth;
        if (!best || score < bestScore) {
            // The step points into `lines`, so it must not outlive that vector.
            best = SpanStep{&line, *run, gap};
            bestScore = score;
        }
    }
    return best;
}

std::optional<QVariantMap> buildCursorVisualSpan(const std::vector<VisualLineInfo>& lines,
                                                 int imageWidth, int imageHeight, double cursorX,
                                                 double cursorY, const VisualSpanTuning& tuning) {
    if (lines.empty())
        return std::nullopt;
    // The anchor is chosen by its line box alone; if that line has no runs there is no span, even
    // when other lines have some.
    const VisualLineInfo* anchor = &lines.front();
    double anchorDistance = outsideDistance(anchor->box, cursorX, cursorY, imageWidth, imageHeight);
    for (const VisualLineInfo& line : lines) {
        const double distance =
            outsideDistance(line.box, cursorX, cursorY, imageWidth, imageHeight);
        if (distance < anchorDistance) {
            anchor = &line;
            anchorDistance = distance;
        }
    }
    const std::optional<VisualTextRun> anchorRun =
        nearestRun(*anchor, imageWidth, imageHeight, cursorX, cursorY);
    if (!anchorRun)
        return std::nullopt;
    const QString position = anchorPosition(*anchor, *anchorRun);
    const qint64 offset =
        cursorUTF16Offset(*anchor, *anchorRun, imageWidth, imageHeight, cursorX, cursorY);
    const std::optional<double> reference =
        lineCadenceReference(*anchor, lines, imageWidth, imageHeight, tuning);

    // Each call starts afresh from the anchor with its own set of used rows, so growth on one side
    // does not affect the other. It comes to an end because each step moves strictly further out
    // and uses up a line.
    const auto grow = [&](SpanDirection direction) {
        std::vector<VisualTextRun> rows;
        QSet<qint64> used{anchor->index};
        const VisualLineInfo* current = anchor;
        VisualTextRun currentRun = *anchorRun;
        std::optional<double> cadence = reference;
        while (const auto step = expandVisualSpan(direction, *current, currentRun, *anchor, lines,
                                                  used, cadence, imageWidth, imageHeight, tuning)) {
            rows.push_back(step->run);
            used.insert(step->line->index);
            if (!cadence)
                cadence = step->rowGap;
            current = step->line;
            currentRun = step->run;
        }
        return rows;
    };
    std::vector<VisualTextRun> segments;
    if (position == u"whole" || position == u"left") {
        const std::vector<VisualTextRun> above = grow(SpanDirection::upward);
        // Upward growth lists the rows from the anchor outward; they are reversed so that the
        // segments read from top to bottom.
        segments.assign(above.rbegin(), above.rend());
    }
    segments.push_back(*anchorRun);
    if (position == u"whole" || position == u"right") {
        const std::vector<VisualTextRun> below = grow(SpanDirection::downward);
        segments.insert(segments.end(), below.begin(), below.end());
    }

    QStringList texts;
    QVariantList lineIndices;
    QVariantList segmentMaps;
    // The three lists are filled together, so entry i of each describes the same row.
    for (const VisualTextRun& segment : segments) {
        texts.append(segment.text);
        lineIndices.append(integer(segment.lineIndex));
        segmentMaps.append(runDictionary(segment));
    }
    QVariantMap tuningMap{
        {QStringLiteral("fontToleranceRatio"), tuning.visualSpanFontToleranceRatio},
        {QStringLiteral("lineCadenceToleranceRatio"), tuning.visualSpanLineCadenceToleranceRatio},
        {QStringLiteral("minimumLineCadenceTolerancePx"),
         tuning.visualSpanMinimumLineCadenceTolerancePx},
        {QStringLiteral("horizontalGapToGlyphWidthRatio"),
         tuning.visualSpanHorizontalGapToGlyphWidthRatio},
        {QStringLiteral("horizontalGapToLineHeightRatio"),
         tuning.visualSpanHorizontalGapToLineHeightRatio},
        {QStringLiteral("anchorHorizontalGapToLineHeightRatio"),
         tuning.visualSpanAnchorHorizontalGapToLineHeightRatio}};
    // The key is left out, not set to zero, when no line gave a reference.
    if (reference)
        tuningMap.insert(QStringLiteral("lineCadenceReferencePx"), *reference);
    const QString text = texts.join(QLatin1Char('\n'));
    // The anchor's offset counts within the anchor line's text, not within the joined text of the
    // span. Its font sizes come from the run, its line heights from the whole line.
    QVariantMap span{{QStringLiteral("schemaVersion"), integer(1)},
                     {QStringLiteral("text"), text},
                     {QStringLiteral("lineIndices"), lineIndices},
                     {QStringLiteral("anchor"),
                      QVariantMap{{QStringLiteral("lineIndex"), integer(anchor->index)},
                                  {QStringLiteral("runIndex"), integer(anchorRun->runIndex)},
                                  {QStringLiteral("utf16Offset"), integer(offset)},
                                  {QStringLiteral("position"), position},
                                  {QStringLiteral("fontSizePx"), anchorRun->fontHeightPx},
                                  {QStringLiteral("fontSizePt"), anchorRun->fontHeightPt},
                                  {QStringLiteral("lineHeightPx"), anchor->estimatedTextHeightPx},
                                  {QStringLiteral("lineHeightPt"), anchor->estimatedTextHeightPt}}},
                     {QStringLiteral("tuning"), tuningMap},
                     {QStringLiteral("segments"), segmentMaps}};
    // Detection sees the text of all segments, which gives it more to go on than the anchor run
    // alone. Without a result both keys are absent.
    if (const auto language = dominantLanguage(text)) {
        span.insert(QStringLiteral("detectedLanguage"), language->tag);
        span.insert(QStringLiteral("detectedLanguageConfidence"), language->confidence);
    }
    return span;
}

} // namespace tarvelo::host
