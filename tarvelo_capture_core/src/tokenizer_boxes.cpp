/*
 * Derives horizontal positions of characters and tokens when measured boxes are shared, unusable
 * or absent. Refining splits a box repeated over several code units; locating a token takes the
 * union of its measured boxes and falls back to a share of the line box. Both divisions use the
 * same width weights, while y and height are copied from the shared box or the line box.
 */
#include "tarvelo_capture_core/src/tokenizer.h"

#include <algorithm>
#include <cmath>

// Character boxes of Tokenizer: refining shared boxes and estimating boxes by width.
namespace tarvelo::capture_core {

namespace {

// Edges closer than this count as equal, which absorbs small rounding differences.
constexpr double kSameEdge = 1e-6;

// Also false for a NaN width or height, since comparisons with NaN fail.
bool hasPositiveSize(const NormRect& box) {
    return box.width > 0 && box.height > 0;
}

// Works on single code units: each half of a surrogate pair weighs 1, so a pair weighs 2.
int weightOf(char16_t u) {
    const auto in = [u](char16_t low, char16_t high) { return u >= low && u <= high; };
    const bool wide = in(0x1100, 0x115F) || in(0x2E80, 0x303E) || in(0x3041, 0x33FF) ||
                      in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) || in(0xA000, 0xA4CF) ||
                      in(0xAC00, 0xD7A3) || in(0xF900, 0xFAFF) || in(0xFE30, 0xFE4F) ||
                      in(0xFF00, 0xFF60) || in(0xFFE0, 0xFFE6);
    return wide ? 2 : 1;
}

} // namespace

double Tokenizer::_weight(const QString& text, qint64 from, qint64 to) {
    // After clamping, a range that is reversed or wholly outside the text weighs 0.
    from = std::clamp<qint64>(from, 0, text.size());
    to = std::clamp<qint64>(to, 0, text.size());
    double total = 0;
    for (qint64 i = from; i < to; ++i)
        total += weightOf(text[i].unicode());
    return total;
}

std::optional<QList<NormRect>>
Tokenizer::refineCharBoxes(const QString& text, const std::optional<QList<NormRect>>& charBoxes) {
    if (!charBoxes)
        return std::nullopt;
    if (charBoxes->size() != text.size())
        return charBoxes;
    QList<NormRect> boxes = *charBoxes;
    const qsizetype n = boxes.size();
    qsizetype i = 0;
    while (i < n) {
        // A copy, not a reference: the loop below overwrites boxes[i] first and still needs the
        // original extent for the rest of the group.
        const NormRect shared = boxes[i];
        if (!hasPositiveSize(shared)) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // Each box is compared with the first of its group, not with its neighbour, so small
        // differences cannot add up along a group.
        while (j < n && std::abs(boxes[j].x - shared.x) < kSameEdge &&
               std::abs(boxes[j].right() - shared.right()) < kSameEdge)
            ++j;
        const double total = _weight(text, i, j);
        if (j - i >= 2 && total > 0) {
            // Each part starts where the previous one ended. For "a中" sharing x 0 and width 0.3
            // the total weight is 3: "a" gets 0 to 0.1 and "中" gets 0.1 to 0.3.
            double before = 0;
            for (qsizetype k = i; k < j; ++k) {
                const double weight = weightOf(text[k].unicode());
                const double left = shared.x + before / total * shared.width;
                const double right = shared.x + (before + weight) / total * shared.width;
                boxes[k] = {left, shared.y, right - left, shared.height};
                before += weight;
            }
        }
        i = j;
    }
    return boxes;
}

std::optional<NormRect>
Tokenizer::_accurateTokenBox(const std::optional<QList<NormRect>>& charBoxes, int start, int count,
                             const NormRect& lineBox) {
    // The sum is taken in 64 bits because start + count could overflow int.
    if (!charBoxes || count <= 0 || start < 0 || charBoxes->size() < qint64(start) + count)
        return std::nullopt;
    double left = 0;
    double right = 0;
    for (qsizetype k = start; k < qsizetype(start) + count; ++k) {
        const NormRect& box = (*charBoxes)[k];
        if (!hasPositiveSize(box))
            return std::nullopt;
        // Taking minimum and maximum makes the union right even when the boxes do not run from
        // left to right.
        left = k == start ? box.x : std::min(left, box.x);
        right = k == start ? box.right() : std::max(right, box.right());
    }
    // Written as a negation so that a NaN width is refused too.
    if (!(right - left > 0))
        return std::nullopt;
    return NormRect{left, lineBox.y, right - left, lineBox.height};
}

NormRect Tokenizer::tokenBoundingBox(const QString& text, int start, int count,
                                     const NormRect& lineBox,
                                     const std::optional<QList<NormRect>>& charBoxes) {
    if (const std::optional<NormRect> measured =
            _accurateTokenBox(charBoxes, start, count, lineBox))
        return *measured;
    // The floor of 1 prevents a division by zero for an empty text, which then gives a box of zero
    // width.
    const double total = std::max(_weight(text, 0, text.size()), 1.0);
    // For "ab中" the weights are 1, 1 and 2. With a line box at x 0.1 and width 0.4, the last
    // character starts at 0.1 + 2/4 * 0.4 = 0.3 and is 0.2 wide.
    return {lineBox.x + _weight(text, 0, start) / total * lineBox.width, lineBox.y,
            lineBox.width * _weight(text, start, qint64(start) + count) / total, lineBox.height};
}

} // namespace tarvelo::capture_core
