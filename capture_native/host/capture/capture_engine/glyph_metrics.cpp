/*
 * Turns a recognised line into one glyph per character and can separate glyphs that the recogniser
 * boxed together. glyphMetrics cuts the text at its character boundaries and records each box,
 * whitespace flag and width weight; splitSharedGlyphBoxes relies on those flags and weights to
 * share out a common box. Neither keeps state, and the split works on a copy, so the caller still
 * has the unsplit boxes.
 */
#include "capture_native/host/capture/capture_engine/glyph_metrics.h"

#include "capture_native/host/capture/text/line_text.h"

#include <QList>
#include <cmath>

namespace tarvelo::host {
namespace {

bool isWide(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> wideRanges[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x4DBF}, {0x4E00, 0xA4CF}, {0xAC00, 0xD7A3},
        {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};
    for (const auto& [low, high] : wideRanges) {
        if (c >= low && c <= high)
            return true;
    }
    return false;
}

// Edges are fractions of the image width, so on an image 4000 px wide this tolerance is 0.004 px:
// it absorbs rounding only.
constexpr double sameEdge = 1e-6;

} // namespace

bool isAllWhitespace(QStringView character) {
    for (const char32_t c : character.toUcs4()) {
        if (!QChar::isSpace(c))
            return false;
    }
    return true;
}

double widthWeight(QStringView character) {
    if (character.isEmpty())
        return 1.0;
    const QList<uint> scalars = character.toUcs4();
    return !scalars.isEmpty() && isWide(scalars.first()) ? 2.0 : 1.0;
}

std::vector<GlyphMetric> glyphMetrics(const platform::RecognizedLine& line) {
    const QString text = line.text();
    const std::vector<qsizetype> boundaries = characterBoundaries(text);
    std::vector<GlyphMetric> glyphs;
    glyphs.reserve(boundaries.size() - 1);
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const qsizetype start = boundaries[i];
        const qsizetype end = boundaries[i + 1];
        const QStringView character = QStringView(text).mid(start, end - start);
        // A character without a box keeps its place with a zero box, which the split below passes
        // over as empty.
        glyphs.push_back({start, end, line.boxForRange(start, end).value_or(QRectF()),
                          isAllWhitespace(character), widthWeight(character)});
    }
    return glyphs;
}

std::vector<GlyphMetric> splitSharedGlyphBoxes(const std::vector<GlyphMetric>& glyphs) {
    std::vector<GlyphMetric> split = glyphs;
    size_t i = 0;
    while (i < split.size()) {
        // Copied by value, since the tiling loop overwrites split[i].box while still measuring
        // from it.
        const QRectF shared = split[i].box;
        if (shared.isEmpty() || split[i].isWhitespace) {
            ++i;
            continue;
        }
        size_t a = i + 1;
        while (a < split.size() && !split[a].isWhitespace &&
               std::abs(minX(split[a].box) - minX(shared)) < sameEdge &&
               std::abs(maxX(split[a].box) - maxX(shared)) < sameEdge)
            ++a;
        double weights = 0;
        for (size_t k = i; k < a; ++k)
            weights += split[k].widthWeight;
        if (a - i >= 2 && weights > 0) {
            double before = 0;
            for (size_t k = i; k < a; ++k) {
                const double weight = split[k].widthWeight;
                // Weights 2 and 1 in a box from 0.2 to 0.5 give 0.2 to 0.4 and 0.4 to 0.5.
                split[k].box =
                    QRectF(minX(shared) + shared.width() * before / weights, minY(shared),
                           shared.width() * weight / weights, shared.height());
                before += weight;
            }
        }
        i = a;
    }
    return split;
}

} // namespace tarvelo::host
