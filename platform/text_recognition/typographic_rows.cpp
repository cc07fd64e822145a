#include "platform/text_recognition/typographic_rows.h"

#include <algorithm>

namespace tarvelo::platform {
namespace {

// Rows whose heights differ by less than this factor are one text size: Tesseract's own
// estimates for rows of one size spread by up to 1.45 (a row of descenders fits its
// baseline low).
constexpr double sameSize = 1.5;

// The lower middle value, so that the median is one of the values.
double median(std::vector<double> values) {
    const auto middle = values.begin() + (values.size() - 1) / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The value a quarter of the values reach or pass.
double upperQuartile(std::vector<double> values) {
    const auto quartile = values.begin() + (values.size() * 3) / 4;
    std::nth_element(values.begin(), quartile, values.end());
    return *quartile;
}

} // namespace

std::vector<RowMetrics> equalisedRows(std::vector<RowMetrics> rows) {
    std::vector<size_t> unsized;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].known())
            unsized.push_back(i);
    }
    while (!unsized.empty()) {
        std::vector<double> heights;
        for (size_t i : unsized)
            heights.push_back(rows[i].height());
        const double size = median(heights);
        std::vector<size_t> members, rest;
        std::vector<double> ascents, descents, inkAscents, inkDescents;
        for (size_t i : unsized) {
            const double height = rows[i].height();
            if (height * sameSize >= size && height <= size * sameSize) {
                members.push_back(i);
                ascents.push_back(rows[i].ascent);
                descents.push_back(rows[i].descent);
                inkAscents.push_back(rows[i].inkAscent);
                inkDescents.push_back(rows[i].inkDescent);
            } else {
                rest.push_back(i);
            }
        }
        const double ascent = std::min(median(ascents), median(inkAscents) + 1);
        const double descent =
            std::clamp(median(descents), 0.0, std::max(0.0, upperQuartile(inkDescents) + 1));
        for (size_t i : members) {
            rows[i].ascent = ascent;
            rows[i].descent = descent;
        }
        unsized = std::move(rest);
    }
    return rows;
}

} // namespace tarvelo::platform
