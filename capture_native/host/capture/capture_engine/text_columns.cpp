#include "capture_native/host/capture/capture_engine/text_columns.h"

#include "capture_native/host/capture/capture_engine/character_grid.h"
#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <algorithm>
#include <cmath>
#include <optional>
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
// Beside a gutter, text is looked at over this many text heights either side; where every
// line beside it ends and starts at one column, within `edgeTolerance` of the text height, over
// at least `alignedRows` rows, the columns are justified.
constexpr double sideZone = 1;
constexpr double edgeTolerance = 0.2;
constexpr int alignedRows = 3;
// Ink lower than this many text heights beside a gutter is a mark, not a row of text.
constexpr double leastRowHeight = 0.4;
// A column of text beside a gutter is at least this many text heights wide: a side bar's list
// of short entries, in smaller letters, is about that wide.
constexpr double columnWidth = 7;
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
// Where the ground changes by this many grey levels or more from one side of a pixel column to
// the other, through this share of the rows around the pointer, a panel ends (a side bar's
// shaded ground): the column of text ends with it, however short the lines beside it.
constexpr int groundStep = 8;
constexpr double panelRows = 0.9;
// Text in the cells of a fixed-width grid (a terminal, a monospace editor) lines its word
// spaces up from row to row, and a manual's formatter justifies it with double spaces: there a
// gutter has no glyph in any row, is wider than `gridGutter` cells (among a few rows,
// `fewRowsGridGutter`), and has rows of text on one side beside none on the other within
// `gridZone` cells; then a narrow column (a list of option names) is one too. Edges that line
// up tell nothing, as every glyph stands on the grid. The grid is looked for over this many text
// heights either side of the pointer.
constexpr double gridGutter = 1.5;
constexpr double fewRowsGridGutter = 3.5;
constexpr double gridZone = 4;
constexpr double gridReach = 40;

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

// Whether a column has ink in no more than `allowed` rows of text, and whether it has ink in
// `text` rows or more: the edge of a column of text, where most rows start or end, not the
// ragged ends of a few lines.
struct Blank {
    const std::vector<int>& rows;
    int allowed;
    int text;
    // Ink in the pointer's own row: the row of ink let across a gutter is never that one.
    const std::vector<int>& pointerRow;
    // The least width of a column of text.
    int columnWidth;
    bool operator()(int x) const {
        return rows[size_t(x)] <= allowed && pointerRow[size_t(x)] == 0;
    }
    // Whether the columns from x on (towards `step`, `reach` of them) hold the edge of a column
    // of text: the first columns of a column's letters have ink in only some of its rows.
    bool textFrom(int x, int step, int reach) const {
        for (int i = 0; i < reach && x >= 0 && x < int(rows.size()); ++i, x += step) {
            if (rows[size_t(x)] >= text)
                return true;
        }
        return false;
    }
    // Whether ink lies a column's width or more beyond x (towards `step`): the last words of
    // lines after a run of word spaces that line up are no column.
    bool columnFrom(int x, int step) const {
        for (int i = x + step * columnWidth; i >= 0 && i < int(rows.size()); i += step) {
            if (rows[size_t(i)] > 0)
                return true;
        }
        return false;
    }
};

// Whether the text either side of the blank columns [low, high) lies in two columns, over the
// rows of text between image rows [top, bottom), each side's rows its own: some row has text
// just right of the blank beside no row with text just left of it (a column's line beside
// another's short or missing one), or the rows just left of it all end, and those just right
// of it all start, at one column (justified columns). Word spaces that line up through lines of
// one column show neither: a line with text right of them runs on from the left, and the words
// after them start where the line's spacing puts them. Rows whose ink crosses the blank, and
// marks lower than `leastRow`, tell nothing of either.
struct SidesApart {
    const QImage& grey;
    int ground;
    int top;
    int bottom;
    int zone;      // columns looked at either side
    int tolerance; // columns an edge's rows may differ by
    int leastRow;
    bool onGrid; // fixed-width text, whose edges all line up

    bool operator()(int low, int high) const {
        const std::vector<Edge> ends = edges(low - zone, low, low, high, true);
        const std::vector<Edge> starts = edges(high, high + zone, low, high, false);
        for (const Edge& start : starts) {
            const bool besideEnd = std::any_of(ends.begin(), ends.end(), [&](const Edge& end) {
                return end.top < start.bottom && start.top < end.bottom;
            });
            if (!besideEnd)
                return true;
        }
        return !onGrid && aligned(ends) && aligned(starts);
    }

private:
    // A row of text of one side and where its ink ends (or starts) nearest the blank.
    struct Edge {
        int top;
        int bottom;
        int x;
    };

    // The rows of text in columns [left, right) that leave the blank [low, high) clear.
    std::vector<Edge> edges(int left, int right, int low, int high, bool last) const {
        const QRect area =
            QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(grey.rect());
        std::vector<Edge> found;
        if (area.isEmpty())
            return found;
        const QImage side = grey.copy(area);
        for (const TextRow& row : textRows(inkPerRow(side, ground, 0, side.width()))) {
            const int rowTop = row.top + area.top(), rowBottom = row.bottom + area.top();
            const std::vector<int> across =
                inkPerRow(grey.copy(QRect(QPoint(low, rowTop), QPoint(high - 1, rowBottom - 1))),
                          ground, 0, high - low);
            if (row.bottom - row.top < leastRow ||
                std::any_of(across.begin(), across.end(), [](int ink) { return ink > 0; }))
                continue;
            const std::vector<int> ink = inkPerColumn(side, ground, row.top, row.bottom);
            int x = -1;
            for (int i = 0; i < side.width(); ++i) {
                if (ink[size_t(i)] > 0 && (last || x < 0))
                    x = i;
            }
            found.push_back({rowTop, rowBottom, x + area.left()});
        }
        return found;
    }

    bool aligned(const std::vector<Edge>& side) const {
        if (int(side.size()) < alignedRows)
            return false;
        const auto [least, most] = std::minmax_element(
            side.begin(), side.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
        return most->x - least->x <= tolerance;
    }
};

// From `from` towards `step` (+1 or -1): where the first blank run at least `gutter` wide
// with the edge of a column of text just beyond it lies, as its inner and outer end (the outer
// one past the run); none when there is none before the image's edge.
std::optional<std::pair<int, int>> gutterFrom(const Blank& blank, const SidesApart& apart,
                                              const std::vector<int>& further, int from, int step,
                                              int gutter, int edgeReach) {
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
        if (run >= gutter && blank.textFrom(x, step, edgeReach) && blank.columnFrom(x, step) &&
            runsOn(low, low + run) && apart(low, low + run))
            return std::pair{x - step * run, x};
        run = 0;
    }
    return std::nullopt;
}

// The gutter nearest `from` towards `step`, as gutterFrom finds it. A line of the pointer's
// column that reaches into a gutter, set ragged, is no row across it: where a blank without
// any row's ink begins within a gutter's width past the run, the gutter is that one.
std::optional<std::pair<int, int>> nearestGutter(const Blank& blank, const SidesApart& apart,
                                                 const std::vector<int>& further, int from,
                                                 int step, int gutter, int edgeReach) {
    const auto across = gutterFrom(blank, apart, further, from, step, gutter, edgeReach);
    if (blank.allowed == 0)
        return across;
    const Blank clear{blank.rows, 0, blank.text, blank.pointerRow, blank.columnWidth};
    const auto exact = gutterFrom(clear, apart, further, from, step, gutter, edgeReach);
    if (exact && (!across || step * (exact->first - across->second) <= gutter))
        return exact;
    return across;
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
// text of `textHeight` (0 when unknown: as wide as a wide one in pixels), or of text in the
// cells of a grid `cell` px wide.
TextColumn columnAmongFewRows(const QImage& grey, int ground, QPoint pointer, double textHeight,
                              std::optional<double> cell) {
    const int width = grey.width();
    const std::vector<int> ink =
        inkPerColumn(grey, ground, pointer.y() - unmeasuredReach, pointer.y() + unmeasuredReach);
    const int gutter = textHeight > 0
                           ? std::max({3, int(std::lround(fewRowsGutter * textHeight)),
                                       cell ? int(std::ceil(fewRowsGridGutter * *cell)) : 0})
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

// The ink in each pixel column over the height of the row of `band` (the image's rows from
// `bandTop` on) that holds the pointer's height `y`, or lies nearest it; none without rows.
std::vector<int> inkOfPointerRow(const QImage& grey, int ground, const QImage& band, int bandTop,
                                 int y) {
    const std::vector<TextRow> rows = textRows(inkPerRow(band, ground, 0, band.width()));
    if (rows.empty())
        return std::vector<int>(size_t(grey.width()), 0);
    const TextRow& nearest = rows[rowNearest(rows, y - bandTop)];
    return inkPerColumn(grey, ground, nearest.top + bandTop, nearest.bottom + bandTop);
}

// The nearest edge of a panel from `from` towards `step` (+1 or -1), before `to`: the first
// image column past it on the pointer's side, as TextColumn bounds go (its left, or its right
// end). Pixels two columns apart are compared, past the edge's anti-aliased column; ink
// beside the edge in a row shows text crossing it, no panel's side.
std::optional<int> panelEdge(const QImage& grey, int ground, int top, int bottom, int from, int to,
                             int step) {
    top = std::clamp(top, 0, grey.height());
    bottom = std::clamp(bottom, top, grey.height());
    const int rows = bottom - top;
    if (rows == 0)
        return std::nullopt;
    const int limit = ground - inkContrast;
    for (int x = from; step * (to - x) > 0; x += step) {
        const int near = x, far = x + 2 * step;
        if (far < 0 || far >= grey.width())
            break;
        int up = 0, down = 0;
        for (int y = top; y < bottom; ++y) {
            const uchar* line = grey.constScanLine(y);
            const int a = line[near], b = line[far];
            if (a < limit || b < limit)
                break;
            up += b - a >= groundStep;
            down += a - b >= groundStep;
        }
        if (std::max(up, down) >= panelRows * rows)
            return step < 0 ? x : x + 1;
    }
    return std::nullopt;
}

// The cell width of the grid the text around the pointer stands on, when it is fixed-width
// text; rows [top, bottom).
std::optional<double> gridAround(const QImage& grey, int ground, QPoint pointer, int top,
                                 int bottom, double textHeight) {
    const int reach = int(std::lround(gridReach * textHeight));
    const QRect area =
        QRect(QPoint(pointer.x() - reach, top), QPoint(pointer.x() + reach, bottom - 1))
            .intersected(grey.rect());
    if (area.isEmpty() || textHeight <= 0)
        return std::nullopt;
    std::vector<TextRow> rows = textRows(inkPerRow(grey.copy(area), ground, 0, area.width()));
    for (TextRow& row : rows) {
        row.top += area.top();
        row.bottom += area.top();
    }
    return characterCellWidth(grey, ground, rows, area.left(), area.right() + 1, textHeight);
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
    const std::optional<double> cell = gridAround(grey, ground, pointer, pointer.y() - reach,
                                                  pointer.y() + reach + 1, measure.height);
    if (bandRows < size_t(rowsForCrossing) || measure.height <= 0)
        return columnAmongFewRows(grey, ground, pointer, measure.height, cell);
    // The edge of a column beside holds half the rows of text: counted as rows of the band, not
    // as runs of ink in a pixel column, which the counters of an E or a B split into three.
    const int textRowsInBand = std::min(rows, int(bandRows));
    const std::vector<int> pointerRowInk =
        inkOfPointerRow(grey, ground, band, pointer.y() - reach, pointer.y());
    const Blank blank{ink, rows >= rowsForCrossing && !cell ? 1 : 0,
                      std::max(rows >= rowsForCrossing ? 2 : 1, (textRowsInBand + 1) / 2),
                      pointerRowInk, cell ? 0 : int(std::lround(columnWidth * measure.height))};
    const int gutter = std::max({3, int(std::lround(gutterWidth * measure.height)),
                                 cell ? int(std::ceil(gridGutter * *cell)) : 0});
    const int zone = std::max({gutter, int(std::lround(sideZone * measure.height)),
                               cell ? int(std::ceil(gridZone * *cell)) : 0});
    const int furtherReach = continuedReach * reach;
    const std::vector<int> further =
        rowsWithInk(grey, ground, pointer.y() - furtherReach, pointer.y() + furtherReach + 1,
                    std::max(2, int(std::lround(rowGap * measure.height))));
    const int x = std::clamp(pointer.x(), 0, width - 1);
    // Left of a gutter lie the ends of a column's lines, right of it their starts.
    const int endsEdge = std::max(gutter, int(std::lround(endsReach * measure.height)));
    const int startsEdge = std::max(gutter, int(std::lround(startsReach * measure.height)));
    const SidesApart apart{grey,
                           ground,
                           pointer.y() - furtherReach,
                           pointer.y() + furtherReach + 1,
                           zone,
                           std::max(1, int(std::lround(edgeTolerance * measure.height))),
                           int(std::lround(leastRowHeight * measure.height)),
                           cell.has_value()};
    if (const auto left = nearestGutter(blank, apart, further, x, -1, gutter, endsEdge))
        column.left = gutterMiddle(ink, left->second + 1, left->first + 1);
    if (const auto right = nearestGutter(blank, apart, further, x, 1, gutter, startsEdge))
        column.right = gutterMiddle(ink, right->first, right->second) + 1;
    const int top = pointer.y() - reach, bottom = pointer.y() + reach + 1;
    if (const auto edge = panelEdge(grey, ground, top, bottom, x, column.left, -1))
        column.left = *edge;
    if (const auto edge = panelEdge(grey, ground, top, bottom, x, column.right, 1))
        column.right = *edge;
    return column;
}

} // namespace tarvelo::host
