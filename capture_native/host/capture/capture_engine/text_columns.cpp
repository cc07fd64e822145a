#include "capture_native/host/capture/capture_engine/text_columns.h"

#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelo::host {
namespace {

// The text's size is measured on the rows within this many pixels of the pointer: narrow, so
// that the rows of a column beside, set at other heights, do not join its rows.
constexpr int sizeReachX = 12;
constexpr int wideReachX = 40;
constexpr int sizeReachY = 160;
// Columns are told apart over this many baseline pitches above and below the pointer, from
// rows counted within this many text heights left and right of it.
constexpr double bandPitches = 3.5;
constexpr double rowsReachX = 4;
// A gutter is at least this share of the text's height wide (its rows run from ascender to
// descender, a little more than an em): a word space is about a quarter of it, a style sheet's
// default column gap nearly all.
constexpr double gutterWidth = 0.6;
constexpr double fewRowsShare = 0.025;
// Runs of ink in a pixel column less than this share of the text's height apart are one row.
constexpr double rowGap = 0.3;
// The edge of a column of text lies within this many text heights of its gutter: its lines
// start together, and where it is set ragged, half of them end within a few ems of the
// longest one, a long word's width past them at most.
constexpr double startsReach = 4;
constexpr double endsReach = 6;
// A row of ink across a gutter (a tool bar, a title) is passed over among this many rows.
constexpr int rowsForCrossing = 5;
// A gutter runs on through the column: over `continuedReach` times the rows it was found in,
// some column of it has ink in no more than `continuedInk` of their rows. Lined-up word spaces
// of a few justified lines end within a few rows.
constexpr int continuedReach = 3;
constexpr double continuedInk = 0.15;
// Among a few rows, a gutter is twice as wide for the text: more than the widest word space
// of a justified line. Without rows around the pointer to measure, it is this wide, and at
// least `fewRowsShare` of the width.
constexpr double fewRowsGutter = 1.2;
constexpr int unmeasuredGutter = 24;
constexpr int unmeasuredReach = 80;

struct TextMeasure {
    double height = 0;
    double pitch = 0;
};

TextMeasure measureWithin(const QImage& grey, int ground, QPoint pointer, int reachX) {
    const QImage near =
        grey.copy(QRect(pointer.x() - reachX, pointer.y() - sizeReachY, 2 * reachX, 2 * sizeReachY)
                      .intersected(grey.rect()));
    const RowSpacing spacing = rowSpacing(textRows(inkPerRow(near, ground, 0, near.width())));
    return {spacing.height, spacing.pitch > 0 ? spacing.pitch : 1.3 * spacing.height};
}

// The narrow measure alone may take faint thin letters for rows of slivers; the wider one may
// join the rows of a column beside. The taller of the two errs towards no gutter.
TextMeasure measureAround(const QImage& grey, int ground, QPoint pointer) {
    const TextMeasure narrow = measureWithin(grey, ground, pointer, sizeReachX);
    const TextMeasure wide = measureWithin(grey, ground, pointer, wideReachX);
    return narrow.height >= wide.height ? narrow : wide;
}

// The number of rows of text each pixel column has ink in between rows [top, bottom): its runs
// of ink, those less than `gap` apart (the dot over an i) taken as one.
std::vector<int> rowsWithInk(const QImage& grey, int ground, int top, int bottom, int gap) {
    top = std::clamp(top, 0, grey.height());
    bottom = std::clamp(bottom, top, grey.height());
    const int limit = ground - inkContrast;
    std::vector<int> rows(size_t(grey.width()), 0);
    std::vector<int> blankSince(size_t(grey.width()), gap);
    for (int y = top; y < bottom; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < limit) {
                rows[size_t(x)] += blankSince[size_t(x)] >= gap;
                blankSince[size_t(x)] = 0;
            } else {
                ++blankSince[size_t(x)];
            }
        }
    }
    return rows;
}

// Which columns the pointer's own line has ink in, its row as the columns around the pointer
// show it; none when the pointer lies between rows.
std::vector<bool> pointerLineInk(const QImage& grey, int ground, QPoint pointer, int reachX) {
    std::vector<bool> ink(size_t(grey.width()), false);
    for (const TextRow& row :
         textRows(inkPerRow(grey, ground, pointer.x() - reachX, pointer.x() + reachX))) {
        if (row.top > pointer.y() || pointer.y() >= row.bottom)
            continue;
        const std::vector<int> columns = inkPerColumn(grey, ground, row.top, row.bottom);
        for (size_t x = 0; x < ink.size(); ++x)
            ink[x] = columns[x] > 0;
    }
    return ink;
}

// Whether a column has ink in no more than `allowed` rows of text, and whether it has ink in
// `text` rows or more: the edge of a column of text, where most rows start or end, not the
// ragged ends of a few lines. The row a gutter lets across is never the pointer's own line:
// where its letters stand amid others' word spaces, the band is word spaces lined up.
struct Blank {
    const std::vector<int>& rows;
    const std::vector<bool>& ownLine;
    int allowed;
    int text;
    bool operator()(int x) const { return rows[size_t(x)] <= allowed && !ownLine[size_t(x)]; }
    // Whether the columns from x on (towards `step`, `reach` of them) hold the edge of a column
    // of text: the first columns of a column's letters have ink in only some of its rows.
    bool textFrom(int x, int step, int reach) const {
        for (int i = 0; i < reach && x >= 0 && x < int(rows.size()); ++i, x += step) {
            if (rows[size_t(x)] >= text)
                return true;
        }
        return false;
    }
};

// From `from` towards `step` (+1 or -1): where the first blank run at least `gutter` wide
// with the edge of a column of text just beyond it lies, as its inner and outer end (the outer
// one past the run); none when there is none before the image's edge.
std::optional<std::pair<int, int>> gutterFrom(const Blank& blank, const std::vector<int>& further,
                                              int from, int step, int gutter, int edgeReach) {
    const int width = int(blank.rows.size());
    const int furtherRows = *std::max_element(further.begin(), further.end());
    // Whether the blank columns [low, high) run on through the further rows.
    const auto runsOn = [&](int low, int high) {
        const int least = *std::min_element(further.begin() + low, further.begin() + high);
        return least <= std::max(1.0, continuedInk * furtherRows);
    };
    int run = 0;
    for (int x = from; x >= 0 && x < width; x += step) {
        if (blank(x)) {
            ++run;
            continue;
        }
        const int low = step > 0 ? x - run : x + 1;
        if (run >= gutter && blank.textFrom(x, step, edgeReach) && runsOn(low, low + run))
            return std::pair{x - step * run, x};
        run = 0;
    }
    return std::nullopt;
}

// The middle of the widest stretch without any ink in [a, b), or of [a, b) when all of it has
// some.
int gutterMiddle(const std::vector<int>& ink, int a, int b) {
    int bestStart = a, bestLength = 0;
    for (int x = a; x < b;) {
        if (ink[size_t(x)] != 0) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < b && ink[size_t(x)] == 0)
            ++x;
        if (x - start > bestLength) {
            bestStart = start;
            bestLength = x - start;
        }
    }
    return bestLength > 0 ? bestStart + bestLength / 2 : (a + b) / 2;
}

// Among a few rows the word spaces of two lines may meet: there a gutter is a band without ink
// through the rows `unmeasuredReach` pixels around the pointer, wider than any word space of
// text of `textHeight` (0 when unknown: as wide as a wide one in pixels).
TextColumn columnAmongFewRows(const QImage& grey, int ground, QPoint pointer, double textHeight) {
    const int width = grey.width();
    const std::vector<int> ink =
        inkPerColumn(grey, ground, pointer.y() - unmeasuredReach, pointer.y() + unmeasuredReach);
    const int gutter = textHeight > 0
                           ? std::max(3, int(std::lround(fewRowsGutter * textHeight)))
                           : std::max(unmeasuredGutter, int(std::lround(fewRowsShare * width)));
    TextColumn column{0, width};
    int blank = 0;
    for (int i = std::clamp(pointer.x(), 0, width - 1); i >= 0; --i) {
        blank = ink[size_t(i)] == 0 ? blank + 1 : 0;
        if (blank >= gutter) {
            column.left = i + blank / 2;
            break;
        }
    }
    blank = 0;
    for (int i = std::clamp(pointer.x(), 0, width - 1); i < width; ++i) {
        blank = ink[size_t(i)] == 0 ? blank + 1 : 0;
        if (blank >= gutter) {
            column.right = i - blank / 2 + 1;
            break;
        }
    }
    return column;
}

} // namespace

TextColumn pointerColumn(const QImage& grey, int ground, QPoint pointer) {
    const int width = grey.width();
    TextColumn column{0, width};
    if (width == 0)
        return column;
    const TextMeasure measure = measureAround(grey, ground, pointer);
    const int reach = measure.height > 0 ? int(std::lround(bandPitches * measure.pitch)) : 80;
    const std::vector<int> ink =
        rowsWithInk(grey, ground, pointer.y() - reach, pointer.y() + reach + 1,
                    std::max(2, int(std::lround(rowGap * measure.height))));
    // One row across a gutter only where many rows show it: among a few rows, a word space in
    // one of them beside the letters of another is no gutter.
    const int rows = *std::max_element(ink.begin(), ink.end());
    // The rows are counted near the pointer: a column beside may set its rows at other
    // heights, and the two together show no rows at all where lines touch.
    const int rowsReach = int(std::lround(rowsReachX * std::max(1.0, measure.height)));
    const QImage band = grey.copy(
        QRect(pointer.x() - rowsReach, pointer.y() - reach, 2 * rowsReach, 2 * reach + 1));
    const size_t bandRows = textRows(inkPerRow(band, ground, 0, band.width())).size();
    const std::vector<bool> ownLine = pointerLineInk(grey, ground, pointer, rowsReach);
    const Blank blank{ink, ownLine, rows >= rowsForCrossing ? 1 : 0,
                      std::max(rows >= rowsForCrossing ? 2 : 1, (rows + 1) / 2)};
    if (bandRows < size_t(rowsForCrossing) || measure.height <= 0)
        return columnAmongFewRows(grey, ground, pointer, measure.height);
    const int gutter = std::max(3, int(std::lround(gutterWidth * measure.height)));
    const int furtherReach = continuedReach * reach;
    const std::vector<int> further =
        rowsWithInk(grey, ground, pointer.y() - furtherReach, pointer.y() + furtherReach + 1,
                    std::max(2, int(std::lround(rowGap * measure.height))));
    const int x = std::clamp(pointer.x(), 0, width - 1);
    // Left of a gutter lie the ends of a column's lines, right of it their starts.
    const int endsEdge = std::max(gutter, int(std::lround(endsReach * measure.height)));
    const int startsEdge = std::max(gutter, int(std::lround(startsReach * measure.height)));
    if (const auto left = gutterFrom(blank, further, x, -1, gutter, endsEdge))
        column.left = gutterMiddle(ink, left->second + 1, left->first + 1);
    if (const auto right = gutterFrom(blank, further, x, 1, gutter, startsEdge))
        column.right = gutterMiddle(ink, right->first, right->second) + 1;
    return column;
}

} // namespace tarvelo::host
