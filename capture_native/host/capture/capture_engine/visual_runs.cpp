/*
 * Cuts one recognised line into runs of text that lie close together and share a font size.
 * visualAtoms gathers the glyphs between whitespace into atoms, and segmentFontRuns walks these in
 * order and passes each finished group to makeVisualRun. Boxes are fractions of the image, so they
 * are scaled by its width or height before they meet a pixel limit. Gaps are judged in pixels,
 * font sizes in points.
 */
#include "capture_native/host/capture/capture_engine/visual_runs.h"

#include "capture_native/host/capture/capture_engine/median.h"
#include "capture_native/host/capture/text/line_text.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::host {
namespace {

// A gap this many times the line's median gap between atoms parts two runs at the least, in a
// line of enough gaps to show how far they were stretched.
constexpr double stretchedGapRatio = 3;
// With a single gap the median is that gap itself, and three times it could never be exceeded.
constexpr size_t stretchedGaps = 3;

// A scale of zero or less leaves the pixels unchanged; 36 px at scale 2 become 18 pt.
double inPoints(double px, double pixelScale) {
    return pixelScale > 0 ? px / pixelScale : px;
}

// Empty boxes are skipped so that their position cannot stretch the union; the result is none when
// no box has an area.
std::optional<QRectF> unionOfNonEmpty(const std::vector<QRectF>& boxes) {
    std::optional<QRectF> united;
    for (const QRectF& box : boxes) {
        if (!box.isEmpty())
            united = united ? united->united(box) : box;
    }
    return united;
}

} // namespace

std::vector<VisualAtom> visualAtoms(const platform::RecognizedLine& line,
                                    const std::vector<GlyphMetric>& glyphs, int imageHeight,
                                    double pixelScale) {
    const QString text = line.text();
    const size_t characters = characterBoundaries(text).size() - 1;
    const size_t walked = std::min(characters, glyphs.size());
    std::vector<VisualAtom> atoms;

    // Glyphs first..last; `rangeEnd` is where the atom's characters end for the box query.
    const auto finish = [&](size_t first, size_t last, qint64 rangeEnd) {
        std::vector<QRectF> boxes;
        for (size_t p = first; p <= last; ++p)
            boxes.push_back(glyphs[p].box);
        // The glyph boxes step in only when the recogniser gives no box at all. If it gives an
        // empty one, the atom is dropped.
        std::optional<QRectF> box = line.boxForRange(glyphs[first].utf16Start, rangeEnd);
        if (!box)
            box = unionOfNonEmpty(boxes);
        if (!box || box->isEmpty())
            return;
        const qint64 start = glyphs[first].utf16Start;
        const qint64 end = glyphs[last].utf16End;
        const double heightPx = box->height() * imageHeight;
        atoms.push_back({start, end, textByUtf16Offsets(text, start, end), *box, heightPx,
                         inPoints(heightPx, pixelScale)});
    };

    std::optional<size_t> open;
    for (size_t p = 0; p < walked; ++p) {
        // An open atom means that p is at least 1, so glyph p - 1 exists and is the atom's last.
        if (glyphs[p].isWhitespace) {
            if (open)
                finish(*open, p - 1, glyphs[p - 1].utf16End);
            open.reset();
        } else if (!open) {
            open = p;
        }
    }
    // No whitespace closes an atom at the end of the line, so it is finished here.
    if (open)
        finish(*open, glyphs.size() - 1, text.size());
    return atoms;
}

// Medians keep one unusually tall or low atom from setting the size of the whole run.
VisualTextRun makeVisualRun(const std::vector<VisualAtom>& atoms, const QString& lineText,
                            qint64 lineIndex, qint64 runIndex) {
    std::vector<QRectF> boxes;
    std::vector<double> heightsPx;
    std::vector<double> heightsPt;
    for (const VisualAtom& atom : atoms) {
        boxes.push_back(atom.box);
        heightsPx.push_back(atom.fontHeightPx);
        heightsPt.push_back(atom.fontHeightPt);
    }
    const qint64 start = atoms.front().utf16Start;
    const qint64 end = atoms.back().utf16End;
    return {lineIndex,
            runIndex,
            start,
            end,
            textByUtf16Offsets(lineText, start, end),
            unionOfNonEmpty(boxes).value_or(QRectF()),
            median(heightsPx).value_or(0),
            median(heightsPt).value_or(0)};
}

std::vector<VisualTextRun> segmentFontRuns(const platform::RecognizedLine& line, qint64 lineIndex,
                                           int imageWidth, int imageHeight,
                                           const std::vector<GlyphMetric>& glyphs,
                                           const QRectF& lineBox, double heightPx,
                                           double pixelScale, const VisualSpanTuning& tuning) {
    const QString text = line.text();
    const std::vector<VisualAtom> atoms = visualAtoms(line, glyphs, imageHeight, pixelScale);
    if (atoms.empty())
        return {{lineIndex, 0, 0, text.size(), text, lineBox, heightPx,
                 inPoints(heightPx, pixelScale)}};

    std::vector<double> glyphWidths;
    for (const GlyphMetric& glyph : glyphs) {
        const double width = glyph.box.width() * imageWidth;
        if (!glyph.isWhitespace && !glyph.box.isEmpty() && width > 0)
            glyphWidths.push_back(width);
    }
    // Without a usable glyph box, a glyph counts as half the line height wide, and at least 1 px.
    const double glyphWidth = median(glyphWidths).value_or(std::max(0.5 * heightPx, 1.0));
    // Justified text stretches all the gaps of a line alike: a gap that parts two runs stands
    // out against the line's own gaps too.
    std::vector<double> gaps;
    for (size_t i = 1; i < atoms.size(); ++i)
        gaps.push_back(std::max(0.0, (minX(atoms[i].box) - maxX(atoms[i - 1].box)) * imageWidth));
    // A gap has to exceed all three limits. With the default tuning, 10 px glyphs and a 20 px line
    // give 40 and 30; gaps of 12, 14 and 60 have the median 14 and give 42, so only the 60 px gap
    // parts the line.
    const double gapLimit =
        std::max({tuning.visualSpanHorizontalGapToGlyphWidthRatio * glyphWidth,
                  tuning.visualSpanHorizontalGapToLineHeightRatio * heightPx,
                  gaps.size() >= stretchedGaps ? stretchedGapRatio * *median(gaps) : 0.0});

    std::vector<VisualTextRun> runs;
    std::vector<VisualAtom> current{atoms.front()};
    for (size_t i = 1; i < atoms.size(); ++i) {
        const VisualAtom& atom = atoms[i];
        const double gap = std::max(0.0, (minX(atom.box) - maxX(atoms[i - 1].box)) * imageWidth);
        std::vector<double> runSizes;
        for (const VisualAtom& member : current)
            runSizes.push_back(member.fontHeightPt);
        // The run so far is never empty here: it starts with the first atom, and each atom is
        // added after any cut.
        const double runSize = *median(runSizes);
        const double difference = std::abs(atom.fontHeightPt - runSize);
        // The 2 pt floor rules up to 20 pt by default. A 15 pt atom after a 12 pt run differs by 3
        // and starts a new run; 33 pt after 30 pt is within 3.3 and stays.
        const double tolerance =
            std::max(tuning.visualSpanFontToleranceRatio *
                         std::max(std::abs(atom.fontHeightPt), std::abs(runSize)),
                     tuning.visualSpanMinimumFontTolerancePt);
        if (gap > gapLimit || difference > tolerance) {
            // The count before the push is the new run's index, so a run's index equals its place
            // in the result.
            runs.push_back(makeVisualRun(current, text, lineIndex, qint64(runs.size())));
            current.clear();
        }
        current.push_back(atom);
    }
    runs.push_back(makeVisualRun(current, text, lineIndex, qint64(runs.size())));
    return runs;
}

} // namespace tarvelo::host
