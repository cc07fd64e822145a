#pragma once

#include <QImage>
#include <vector>

namespace tarvelo::host {

// A band of pixel rows with ink in it: [top, bottom) in image pixels, y downward.
struct TextRow {
    int top = 0;
    int bottom = 0;

    int height() const { return bottom - top; }
    friend bool operator==(const TextRow&, const TextRow&) = default;
};

// A pixel this much darker than the ground is ink; anti-aliased fringes are not.
constexpr int inkContrast = 64;

// The grey level of the ground of `grey` (8-bit grey, dark text on a light ground): its most
// common level.
int groundLevel(const QImage& grey);

// The ink in each pixel row between columns [left, right), and in each pixel column between
// rows [top, bottom): the pixels clearly darker than the ground.
std::vector<int> inkPerRow(const QImage& grey, int ground, int left, int right);
std::vector<int> inkPerColumn(const QImage& grey, int ground, int top, int bottom);

// The rows of text in a row profile: the runs of pixel rows with ink, a sliver (the dots of i
// and j, accents, a lone underline) joined to the row next to it when it lies that close.
std::vector<TextRow> textRows(const std::vector<int>& inkPerRow);

// The index of the row of `rows` (not empty) that holds height `y`, else of the nearest one.
size_t rowNearest(const std::vector<TextRow>& rows, double y);

// The baseline of `row` in a row profile: the lowest pixel row with much of the row's ink, so
// descenders below it do not count. One past that pixel row, like a row's bottom.
int rowBaseline(const std::vector<int>& inkPerRow, const TextRow& row);

// Median height of the rows, of the gaps between them and of their pitch (top to top); the
// gap and pitch are zero for a single row.
struct RowSpacing {
    double height = 0;
    double gap = 0;
    double pitch = 0;
};
RowSpacing rowSpacing(const std::vector<TextRow>& rows);

// `rows` (top to bottom, not empty) cut into at most `count` strips of whole rows, with about
// as many rows each and at least `minimumRows` (but one strip in any case). Each strip reaches
// from the middle of the gap before its first row to the middle of the gap after its last;
// the first starts at `top`, the last ends at `bottom`.
std::vector<TextRow> cutStrips(const std::vector<TextRow>& rows, int count, int minimumRows,
                               int top, int bottom);

} // namespace tarvelo::host
