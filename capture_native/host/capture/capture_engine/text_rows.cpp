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
// Lines set so close that descenders touch the ascenders below make one run of ink. Its
// bodies (the letters' x-height bands: rows with at least `bodyInk` of the fullest row near
// them) further apart than `bodyGap` of the taller body's height are two lines, cut halfway
// between them; a dip inside one line's body is narrower. "Near" is first the whole
// run, then, once the bodies of full lines show the line pitch, `nearPitch` of it either side,
// so that a short line's body is measured against its own ink.
constexpr double bodyInk = 0.4;
constexpr double bodyGap = 0.5;
constexpr double nearPitch = 0.4;

std::vector<TextRow> bodiesIn(const std::vector<int>& ink, TextRow run, int reach) {
    const auto at = [&](int y) { return ink[size_t(y)]; };
    const auto isBody = [&](int y) {
        const int from = std::max(run.top, y - reach), to = std::min(run.bottom, y + reach + 1);
        return at(y) >= bodyInk * *std::max_element(ink.begin() + from, ink.begin() + to);
    };
    std::vector<TextRow> bodies;
    for (int y = run.top; y < run.bottom;) {
        if (!isBody(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < run.bottom && isBody(y))
            ++y;
        if (!bodies.empty() &&
            top - bodies.back().bottom < bodyGap * std::max(bodies.back().height(), y - top))
            bodies.back().bottom = y;
        else
            bodies.push_back({top, y});
    }
    return bodies;
}

// `run` cut between the bodies of touching lines.
std::vector<TextRow> splitAtValleys(const std::vector<int>& ink, TextRow run) {
    std::vector<TextRow> bodies = bodiesIn(ink, run, run.height());
    if (bodies.size() >= 2) {
        std::vector<double> pitches;
        for (size_t i = 0; i + 1 < bodies.size(); ++i)
            pitches.push_back(bodies[i + 1].top - bodies[i].top);
        std::sort(pitches.begin(), pitches.end());
        const double pitch = pitches[pitches.size() / 2];
        bodies = bodiesIn(ink, run, std::max(1, int(nearPitch * pitch)));
    }
    std::vector<TextRow> parts;
    for (size_t i = 0; i + 1 < bodies.size(); ++i) {
        // Descenders reach about as far below a body as ascenders rise above the next.
        const int cut = (bodies[i].bottom + bodies[i + 1].top) / 2;
        parts.push_back({run.top, cut});
        run.top = cut;
    }
    parts.push_back(run);
    return parts;
}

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
        for (const TextRow& part : splitAtValleys(inkPerRow, {top, y}))
            runs.push_back(part);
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

size_t rowNearest(const std::vector<TextRow>& rows, double y) {
    size_t nearest = 0;
    double distance = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double away = y < rows[i].top       ? rows[i].top - y
                            : y >= rows[i].bottom ? y - rows[i].bottom
                                                  : 0;
        if (distance < 0 || away < distance) {
            distance = away;
            nearest = i;
        }
    }
    return nearest;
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
