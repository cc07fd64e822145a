#include "capture_native/host/capture/capture_engine/text_rows.h"

#include "capture_native/host/capture/capture_engine/median.h"

#include <algorithm>
#include <array>

namespace tarvelo::host {
namespace {

// A run lower than this share of the median row is a sliver, joined to a row at most this
// share of the median row away.
constexpr double sliverHeight = 0.45;
constexpr double sliverReach = 0.6;
// The baseline's pixel row holds at least this share of the ink of the row's fullest one: the
// feet of most letters stand on it, descenders are few.
constexpr double baselineInk = 0.3;

} // namespace

int groundLevel(const QImage& grey) {
    std::array<int, 256> counts{};
    for (int y = 0; y < grey.height(); y += 2) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); x += 2)
            ++counts[line[x]];
    }
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

std::vector<int> inkPerRow(const QImage& grey, int ground, int left, int right) {
    left = std::clamp(left, 0, grey.width());
    right = std::clamp(right, left, grey.width());
    std::vector<int> ink(size_t(grey.height()), 0);
    const int limit = ground - inkContrast;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        ink[size_t(y)] = int(std::count_if(line + left, line + right,
                                           [limit](uchar level) { return level < limit; }));
    }
    return ink;
}

std::vector<int> inkPerColumn(const QImage& grey, int ground, int top, int bottom) {
    top = std::clamp(top, 0, grey.height());
    bottom = std::clamp(bottom, top, grey.height());
    std::vector<int> ink(size_t(grey.width()), 0);
    const int limit = ground - inkContrast;
    for (int y = top; y < bottom; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink[size_t(x)] += line[x] < limit;
    }
    return ink;
}

std::vector<TextRow> textRows(const std::vector<int>& inkPerRow) {
    std::vector<TextRow> runs;
    const int n = int(inkPerRow.size());
    for (int y = 0; y < n;) {
        if (inkPerRow[size_t(y)] == 0) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < n && inkPerRow[size_t(y)] > 0)
            ++y;
        runs.push_back({top, y});
    }
    std::vector<double> heights;
    for (const TextRow& run : runs)
        heights.push_back(run.height());
    const double typical = median(heights).value_or(0);

    std::vector<TextRow> rows;
    for (size_t i = 0; i < runs.size(); ++i) {
        TextRow run = runs[i];
        if (run.height() >= sliverHeight * typical) {
            // A sliver just above (a dot over the row) joins it.
            if (!rows.empty() && rows.back().height() < sliverHeight * typical &&
                run.top - rows.back().bottom <= sliverReach * typical) {
                run.top = rows.back().top;
                rows.pop_back();
            }
            rows.push_back(run);
            continue;
        }
        const bool nearAbove =
            !rows.empty() && run.top - rows.back().bottom <= sliverReach * typical;
        const bool nearBelow =
            i + 1 < runs.size() && runs[i + 1].top - run.bottom <= sliverReach * typical;
        if (nearBelow) {
            rows.push_back(run); // joined by the row below when it comes
        } else if (nearAbove) {
            rows.back().bottom = run.bottom;
        } else {
            rows.push_back(run);
        }
    }
    return rows;
}

int rowBaseline(const std::vector<int>& inkPerRow, const TextRow& row) {
    const auto first = inkPerRow.begin() + row.top;
    const auto last = inkPerRow.begin() + row.bottom;
    const int fullest = first == last ? 0 : *std::max_element(first, last);
    for (int y = row.bottom - 1; y > row.top; --y) {
        if (inkPerRow[size_t(y)] >= baselineInk * fullest)
            return y + 1;
    }
    return row.bottom;
}

RowSpacing rowSpacing(const std::vector<TextRow>& rows) {
    std::vector<double> heights, gaps, pitches;
    for (size_t i = 0; i < rows.size(); ++i) {
        heights.push_back(rows[i].height());
        if (i > 0) {
            gaps.push_back(rows[i].top - rows[i - 1].bottom);
            pitches.push_back(rows[i].top - rows[i - 1].top);
        }
    }
    return {median(heights).value_or(0), median(gaps).value_or(0), median(pitches).value_or(0)};
}

std::vector<TextRow> cutStrips(const std::vector<TextRow>& rows, int count, int minimumRows,
                               int top, int bottom) {
    const int total = int(rows.size());
    const int strips = std::clamp(total / std::max(1, minimumRows), 1, std::max(1, count));
    std::vector<TextRow> result;
    int first = 0;
    for (int strip = 0; strip < strips; ++strip) {
        const int last = (total * (strip + 1)) / strips; // one past
        const int stripTop = strip == 0 ? top : (rows[first - 1].bottom + rows[first].top) / 2;
        const int stripBottom =
            last == total ? bottom : (rows[last - 1].bottom + rows[last].top) / 2;
        result.push_back({stripTop, stripBottom});
        first = last;
    }
    return result;
}

} // namespace tarvelo::host
