#include "capture_native/host/capture/capture_engine/recognition_region.h"

#include "capture_native/host/capture/capture_engine/median.h"
#include "capture_native/host/capture/capture_engine/text_columns.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tarvelo::host {
namespace {

// A gap over the median gap by more than this share of the median row height ends the block.
constexpr double blockBreak = 1.5;
// A baseline pitch over the median pitch by more than this share of the median row height
// ends the paragraph: a paragraph gap of less than half an em is one, baselines found a pixel
// off are not.
constexpr double paragraphBreak = 0.3;
// Han rows' baselines are found from their ink's foot, which punctuation and strokes move by
// more: there the closest pitch stands in for the usual one, and a break asks for more.
constexpr double hanParagraphBreak = 0.5;
// A row whose letters rise this factor above the block's usual height above the baseline, and
// `sizePixels` more at least (heights are found to a pixel), is of a larger text size, a
// heading; one more than `mergedRows` times the usual row height is two rows that touch, not a
// size.
constexpr double sizeChange = 1.1;
constexpr double sizePixels = 2;
constexpr double mergedRows = 1.7;
// A row that starts this share of the row height further in than the block's rows do starts
// a paragraph (a first-line indent). A row that starts as far further out, and is less than
// `labelWidth` of the block's usual row width, is a label of its own above the rows it hangs
// over (an option's name over its description): a paragraph of its own.
constexpr double indentBreak = 0.6;
constexpr double labelWidth = 0.5;
// A block is justified where more of its rows end within `justifiedEnd` of the widest than
// `justifiedShare` of those that end short of it by up to `raggedEnds` (a long word's width,
// where ragged lines end; the last lines of justified paragraphs end anywhere). There a row
// ending more than `shortLine` before the widest ends its paragraph (shares of the row height).
constexpr double justifiedEnd = 0.3;
constexpr double raggedEnds = 6;
constexpr double justifiedShare = 0.75;
// Two ragged lines end as far out by chance now and then: a justified block shows at least
// this many rows ending at its widest.
constexpr long justifiedRows = 3;
constexpr double shortLine = 1.5;
// Page chrome: a row whose words stand apart by at least this share of its own height (text
// sets them a quarter of it apart), with at least `chromeGaps` such gaps, is a tool bar or menu
// row, not text; a gap between words is one of at least `wordGap` of the row's height. A
// justified line of a few long words spaces them as widely, but reaches the text's right edge.
constexpr double chromeSpacing = 1.0;
constexpr int chromeGaps = 2;
constexpr double wordGap = 0.3;
// A row counts as the pointer's within this share of the pitch.
constexpr double pointerReach = 0.5;
// Code points per row are estimated from a generous glyph width (share of the row height), so
// that the estimate errs towards more rows. Han characters are square, about as wide as their
// row is high.
constexpr double latinGlyphWidth = 0.55;
constexpr double hanGlyphWidth = 1.0;

struct RowExtent {
    int left;
    int right;
    int firstWordRight; // where the ink of the row's first word ends
};

std::vector<RowExtent> rowExtents(const QImage& grey, int ground, const std::vector<TextRow>& rows,
                                  const TextColumn& column) {
    std::vector<RowExtent> extents;
    for (const TextRow& row : rows) {
        const std::vector<int> ink = inkPerColumn(grey, ground, row.top, row.bottom);
        RowExtent extent{column.right, column.left, column.left};
        int blank = 0;
        bool firstWordEnded = false;
        for (int x = column.left; x < column.right; ++x) {
            if (ink[size_t(x)] == 0) {
                ++blank;
                continue;
            }
            if (extent.right > extent.left && blank >= wordGap * row.height())
                firstWordEnded = true;
            blank = 0;
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x + 1);
            if (!firstWordEnded)
                extent.firstWordRight = x + 1;
        }
        extents.push_back(extent);
    }
    return extents;
}

bool isChromeRow(const QImage& grey, int ground, const TextRow& row, const TextColumn& column) {
    const std::vector<int> ink = inkPerColumn(grey, ground, row.top, row.bottom);
    std::vector<double> gaps;
    int blank = 0;
    for (int x = column.left; x < column.right; ++x) {
        if (ink[size_t(x)] == 0) {
            ++blank;
            continue;
        }
        // The blank before the first ink is no gap between words.
        if (blank >= wordGap * row.height() && x - blank > column.left)
            gaps.push_back(blank);
        blank = 0;
    }
    return int(gaps.size()) >= chromeGaps &&
           median(gaps).value_or(0) >= chromeSpacing * row.height();
}

std::optional<size_t> pointerRow(const std::vector<TextRow>& rows, int y, double pitch) {
    std::optional<size_t> nearest;
    double distance = pointerReach * pitch;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double away = y < rows[i].top       ? rows[i].top - y
                            : y >= rows[i].bottom ? y - rows[i].bottom + 1
                                                  : 0;
        if (away <= distance) {
            distance = away;
            nearest = i;
        }
    }
    return nearest;
}

// The pitch of the lines within a paragraph. Latin text: the median pitch between baselines.
// Han paragraphs are often a line or two long, so that most pitches may be paragraph gaps:
// there the closest pitch, as Han rows, square and without descenders, stand as far apart
// wherever they share a paragraph (never closer than a row is high: closer rows are specks).
double linePitch(const std::vector<double>& pitches, platform::LanguageScript script,
                 double rowHeight) {
    if (script == platform::LanguageScript::han) {
        std::optional<double> closest;
        for (const double pitch : pitches) {
            if (pitch >= rowHeight && (!closest || pitch < *closest))
                closest = pitch;
        }
        if (closest)
            return *closest;
    }
    return median(pitches).value_or(0);
}

} // namespace

std::optional<RecognitionRegion> regionAroundPointer(const QImage& grey, QPoint pointer,
                                                     int reachCodePoints,
                                                     platform::LanguageScript script) {
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return std::nullopt;
    const int ground = groundLevel(grey);
    const TextColumn column = pointerColumn(grey, ground, pointer);
    const std::vector<int> profile = inkPerRow(grey, ground, column.left, column.right);
    const std::vector<TextRow> rows = textRows(profile);
    if (rows.empty())
        return std::nullopt;
    const RowSpacing spacing = rowSpacing(rows);
    const double pitch = spacing.pitch > 0 ? spacing.pitch : spacing.height * 1.3;
    const auto at = pointerRow(rows, pointer.y(), pitch);
    if (!at)
        return std::nullopt;

    std::vector<int> baselines;
    for (const TextRow& row : rows)
        baselines.push_back(rowBaseline(profile, row));
    std::vector<double> baselinePitches;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        baselinePitches.push_back(baselines[i + 1] - baselines[i]);
    const double paragraphPitch =
        linePitch(baselinePitches, script, spacing.height) +
        (script == platform::LanguageScript::han ? hanParagraphBreak : paragraphBreak) *
            spacing.height;
    const double blockGap = spacing.gap + blockBreak * spacing.height;
    std::vector<double> ascents, lefts, rights, firstWords;
    const std::vector<RowExtent> extents = rowExtents(grey, ground, rows, column);
    for (size_t i = 0; i < rows.size(); ++i) {
        ascents.push_back(baselines[i] - rows[i].top);
        lefts.push_back(extents[i].left);
        rights.push_back(extents[i].right);
        firstWords.push_back(extents[i].firstWordRight - extents[i].left);
    }
    const double usualAscent = median(ascents).value_or(0);
    const double usualLeft = median(lefts).value_or(0);
    std::vector<double> widths;
    for (const RowExtent& extent : extents)
        widths.push_back(extent.right - extent.left);
    const double usualWidth = median(widths).value_or(0);
    const auto hangingLabel = [&](size_t i) {
        return i + 1 < rows.size() && lefts[i] < usualLeft - indentBreak * spacing.height &&
               lefts[i + 1] >= usualLeft - indentBreak * spacing.height &&
               widths[i] < labelWidth * usualWidth;
    };
    const auto otherSize = [&](size_t i) {
        return rows[i].height() < mergedRows * spacing.height &&
               ascents[i] >= std::max(sizeChange * usualAscent, usualAscent + sizePixels);
    };
    // Whether row i + 1 is in the same block, and in the same paragraph, as row i.
    const auto sameBlock = [&](size_t i) { return rows[i + 1].top - rows[i].bottom <= blockGap; };
    size_t blockFirst = *at;
    while (blockFirst > 0 && sameBlock(blockFirst - 1))
        --blockFirst;
    size_t blockLast = *at;
    while (blockLast + 1 < rows.size() && sameBlock(blockLast))
        ++blockLast;
    // Whether the block is justified, by its own rows: a footer set flush right below it is not.
    const auto blockRights = std::span(rights).subspan(blockFirst, blockLast - blockFirst + 1);
    const double widest = *std::max_element(blockRights.begin(), blockRights.end());
    const double fullEnd = widest - justifiedEnd * spacing.height;
    const double raggedEnd = widest - raggedEnds * spacing.height;
    const auto full = std::count_if(blockRights.begin(), blockRights.end(),
                                    [&](double right) { return right >= fullEnd; });
    const auto ragged = std::count_if(blockRights.begin(), blockRights.end(), [&](double right) {
        return right < fullEnd && right > raggedEnd;
    });
    const bool justified = full >= justifiedRows && double(full) >= justifiedShare * double(ragged);
    const auto sameParagraph = [&](size_t i) {
        if (!sameBlock(i) || baselines[i + 1] - baselines[i] > paragraphPitch)
            return false;
        if (otherSize(i) != otherSize(i + 1))
            return false;
        if (lefts[i + 1] > usualLeft + indentBreak * spacing.height &&
            lefts[i] <= usualLeft + indentBreak * spacing.height)
            return false;
        if (hangingLabel(i) || hangingLabel(i + 1))
            return false;
        // A row ends short of a justified block's width where the paragraph ends, or where
        // the next row's first word (a long compound) would not have fitted after it.
        return !justified || rights[i] >= widest - shortLine * spacing.height ||
               rights[i] + wordGap * spacing.height + firstWords[i + 1] > widest;
    };

    // Rows needed for the reach, from the column's ink width.
    const std::vector<int> columnInk =
        inkPerColumn(grey, ground, rows.front().top, rows.back().bottom);
    int inkLeft = column.right, inkRight = column.left;
    for (int x = column.left; x < column.right; ++x) {
        if (columnInk[size_t(x)] > 0) {
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x + 1);
        }
    }
    const double glyphWidth =
        script == platform::LanguageScript::han ? hanGlyphWidth : latinGlyphWidth;
    const double perRow = std::max(1.0, (inkRight - inkLeft) / (glyphWidth * spacing.height));
    const size_t reach = size_t(std::ceil(reachCodePoints / perRow)) + 1;

    // The paragraph in the block within the reach. Chrome above the text is a block of its own.
    const auto fullLine = [&](size_t i) { return justified && rights[i] >= fullEnd; };
    for (size_t i = blockFirst; i < *at; ++i) {
        if (!fullLine(i) && isChromeRow(grey, ground, rows[i], column))
            blockFirst = i + 1;
    }
    size_t first = *at;
    while (first > blockFirst && *at - first < reach && sameParagraph(first - 1))
        --first;
    size_t last = *at;
    while (last + 1 < rows.size() && last - *at < reach && sameParagraph(last))
        ++last;

    RecognitionRegion region;
    region.rows.assign(rows.begin() + long(blockFirst), rows.begin() + long(blockLast) + 1);
    for (size_t i = blockFirst; i <= blockLast; ++i)
        region.startsParagraph.push_back(i == blockFirst || !sameParagraph(i - 1));
    region.first = first - blockFirst;
    region.last = last - blockFirst;
    // Rows with both ascenders and descenders show the text's size; many rows lack one.
    std::vector<int> heights;
    for (size_t i = first; i <= last; ++i)
        heights.push_back(rows[i].height());
    std::sort(heights.begin(), heights.end());
    region.textHeight = heights[(heights.size() * 3) / 4];

    const int pad = std::max(2, int(std::lround(spacing.height / 2)));
    // A wide margin at the sides: text right at an image's edge makes Tesseract see a quote
    // mark before it.
    const int margin = std::max(pad, int(std::lround(2 * spacing.height)));
    region.left = std::max(column.left, inkLeft - margin);
    region.right = std::min(column.right, inkRight + margin);
    region.padLeft = std::max(0, margin - (inkLeft - region.left));
    region.padRight = std::max(0, margin - (region.right - inkRight));
    region.padEnds = std::max(2, pad / 2);
    region.ground = ground;
    // At the block's ends up to `pad`, but never past the middle of the gap to other ink.
    const int above = blockFirst > 0 ? rows[blockFirst].top - rows[blockFirst - 1].bottom : pad;
    const int below =
        blockLast + 1 < rows.size() ? rows[blockLast + 1].top - rows[blockLast].bottom : pad;
    region.blockTop = std::max(0, rows[blockFirst].top - std::min(pad, above / 2));
    region.blockBottom = std::min(grey.height(), rows[blockLast].bottom + std::min(pad, below / 2));
    return region;
}

RegionPart RecognitionRegion::part(size_t from, size_t to) const {
    RegionPart part;
    part.rows.assign(rows.begin() + long(from), rows.begin() + long(to) + 1);
    const int top =
        from == 0 ? blockTop : rows[from].top - (rows[from].top - rows[from - 1].bottom + 1) / 2;
    const int bottom = to + 1 == rows.size()
                           ? blockBottom
                           : rows[to].bottom + (rows[to + 1].top - rows[to].bottom) / 2;
    part.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    part.padLeft = padLeft;
    part.padRight = padRight;
    part.padEnds = padEnds;
    part.ground = ground;
    return part;
}

} // namespace tarvelo::host
