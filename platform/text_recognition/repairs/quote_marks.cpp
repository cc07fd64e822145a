#include "platform/text_recognition/repairs/quote_marks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelo::platform {
namespace {

// A quote mark's ink lies above this share of the line's height over the baseline.
constexpr double markLow = 0.35;
// And below this share: a mark rises no higher than the capitals and ascenders beside it.
constexpr double markHigh = 1.25;
// A mark fewer pixels high than this shows no shape to judge.
constexpr int judgedHeight = 4;
// A tail holds at least this share of the ink of one of the mark's rows; the anti-aliased
// edge under a straight mark less, or it shows as the lighter lower half it makes.
constexpr double faintestTail = 0.25;
// An l's or i's stem is measured this far down its box, below an i's dot; on serifs, its foot
// is this many pixels wider than the stem or more (a sans face's stems end as wide as they are,
// a serif face's small feet by 0.4 of a pixel at least).
constexpr double stemHeight = 0.7;
constexpr double serifFoot = 0.4;
// An l's or i's stem or foot spans its box to within this many pixels; a box that lies on
// another glyph (an o, an n) is wider than both.
constexpr double stemBoxSlack = 1.5;

// Where to look for the mark: [left, right) x [top, bottom). Sides taken from the letters
// beside the mark cut through them; a letter's box often takes in the mark beside it, so such
// a side may also run along the mark.
struct Region {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool leftCutsLetter = false, rightCutsLetter = false;
};

Region regionOf(const InkLine& line, size_t i) {
    const QRectF& box = line.symbols[i].ink;
    Region region{int(std::floor(box.left())) - 1, int(std::ceil(box.right())) + 1,
                  int(std::floor(box.top())), 0};
    const RowMetrics& row = line.row;
    if (!row.known()) {
        region.bottom = int(std::floor(box.bottom() + 2)) + 1;
        return region;
    }
    region.top = std::min(region.top, int(std::floor(row.baseline - markHigh * row.inkAscent)));
    region.bottom = int(std::floor(row.baseline - markLow * row.inkAscent)) + 1;
    if (i > 0 && line.sameWord(i - 1)) {
        const int middle = int(std::round(line.symbols[i - 1].ink.center().x()));
        if (middle < region.left) {
            region.left = middle;
            region.leftCutsLetter = true;
        }
    }
    if (i + 1 < line.symbols.size() && line.sameWord(i)) {
        const int middle = int(std::round(line.symbols[i + 1].ink.center().x())) + 1;
        if (middle > region.right) {
            region.right = middle;
            region.rightCutsLetter = true;
        }
    }
    return region;
}

// Whether column x holds ink beside row y, eight ways connected to it.
bool inkBeside(const LinePixels& ink, int x, int y) {
    return ink.isInk(x, y - 1) || ink.isInk(x, y) || ink.isInk(x, y + 1);
}

// The shapes of a region's ink, eight ways connected, each with its box and whether it is a
// letter's: one that reaches the bottom; one whose ink runs on past a side cutting a letter;
// one touching such a side that stands over a letter's ink (an i's dot over its stem).
class RegionShapes {
public:
    struct Shape {
        int left = 0, right = 0, top = 0, bottom = 0;
        bool reachesBottom = false, touchesCut = false, runsOn = false, letters = false;
    };

    RegionShapes(const Region& region, const LinePixels& ink)
        : _region(region)
        , _ids(size_t((region.right - region.left) * (region.bottom - region.top)), 0) {
        for (int y = region.top; y < region.bottom; ++y) {
            for (int x = region.left; x < region.right; ++x) {
                if (ink.isInk(x, y) && id(x, y) == 0)
                    fill(x, y, ink);
            }
        }
        for (Shape& shape : _shapes)
            shape.letters = shape.reachesBottom || shape.runsOn ||
                            (shape.touchesCut && standsOverLetter(shape));
    }

    const std::vector<Shape>& shapes() const { return _shapes; }
    // Whether (x, y), inside the region, is ink of a shape that is no letter's.
    bool isMark(int x, int y) const {
        const int shape = id(x, y);
        return shape > 0 && !_shapes[size_t(shape - 1)].letters;
    }
    // Whether (x, y), inside the region, is ink.
    bool isInk(int x, int y) const { return id(x, y) > 0; }

private:
    size_t index(int x, int y) const {
        return size_t((y - _region.top) * (_region.right - _region.left) + x - _region.left);
    }
    int id(int x, int y) const { return _ids[index(x, y)]; }

    void fill(int x, int y, const LinePixels& ink) {
        const Region& r = _region;
        _shapes.push_back({x, x, y, y});
        Shape& shape = _shapes.back();
        const int shapeId = int(_shapes.size());
        std::vector<QPoint> stack{{x, y}};
        _ids[index(x, y)] = shapeId;
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            shape.left = std::min(shape.left, p.x());
            shape.right = std::max(shape.right, p.x());
            shape.bottom = std::max(shape.bottom, p.y());
            shape.reachesBottom = shape.reachesBottom || p.y() == r.bottom - 1;
            const bool onLeft = r.leftCutsLetter && p.x() == r.left;
            const bool onRight = r.rightCutsLetter && p.x() == r.right - 1;
            shape.touchesCut = shape.touchesCut || onLeft || onRight;
            shape.runsOn = shape.runsOn || (onLeft && inkBeside(ink, p.x() - 1, p.y())) ||
                           (onRight && inkBeside(ink, p.x() + 1, p.y()));
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = p.x() + dx, ny = p.y() + dy;
                    if (nx < r.left || nx >= r.right || ny < r.top || ny >= r.bottom ||
                        id(nx, ny) != 0 || !ink.isInk(nx, ny))
                        continue;
                    _ids[index(nx, ny)] = shapeId;
                    stack.push_back({nx, ny});
                }
            }
        }
    }

    bool standsOverLetter(const Shape& shape) const {
        for (int y = shape.bottom + 1; y < _region.bottom; ++y) {
            for (int x = shape.left; x <= shape.right; ++x) {
                if (id(x, y) > 0 && _shapes[size_t(id(x, y) - 1)].reachesBottom)
                    return true;
            }
        }
        return false;
    }

    Region _region;
    std::vector<int> _ids; // 0 for no ink, else a shape's index + 1
    std::vector<Shape> _shapes;
};

std::optional<QuoteMarkShape> shapeOf(const InkLine& line, size_t i, const LinePixels& ink) {
    const Region r = regionOf(line, i);
    if (r.right <= r.left || r.bottom <= r.top)
        return std::nullopt;
    const RegionShapes shapes(r, ink);
    int markTop = -1, markBottom = -1, markLeft = r.right, markRight = r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (shapes.isMark(x, y)) {
                markTop = markTop < 0 ? y : markTop;
                markBottom = y;
                markLeft = std::min(markLeft, x);
                markRight = std::max(markRight, x);
            }
        }
    }
    if (markTop < 0)
        return std::nullopt;
    // A double mark is two strokes side by side, each across the mark's middle and at least
    // half its height; a tail cut off its head lies below it.
    int strokes = 0;
    for (const RegionShapes::Shape& shape : shapes.shapes()) {
        const int middleRow = (markTop + markBottom) / 2;
        strokes += !shape.letters && shape.top <= middleRow && shape.bottom >= middleRow &&
                   2 * (shape.bottom - shape.top + 1) >= markBottom - markTop + 1;
    }
    // Small text draws a curly mark's thin tail fainter than ink: a mark a row short of
    // judging takes the row under it, where nothing else has ink, as its tail. So drawn, a
    // curly mark and a straight wedge look alike: its height stays that of its ink, too low
    // to judge alone, and its shape only tells it from the page's other marks.
    bool tail = false;
    if (markBottom - markTop + 2 == judgedHeight && markBottom + 1 < r.bottom) {
        double tailInk = 0, markInk = 0;
        tail = true;
        for (int x = std::max(r.left, markLeft - 1); x <= std::min(r.right - 1, markRight + 1);
             ++x) {
            tail = tail && !shapes.isInk(x, markBottom + 1);
            tailInk += ink.darkness(x, markBottom + 1);
            for (int y = markTop; y <= markBottom; ++y)
                markInk += ink.darkness(x, y);
        }
        tail = tail && tailInk >= faintestTail * markInk / (markBottom - markTop + 1);
        markBottom += tail ? 1 : 0;
    }
    if (markBottom - markTop + 1 < judgedHeight)
        return std::nullopt;
    // The mark's pixels and the anti-aliased fringe beside them weigh by their darkness.
    const auto nearMark = [&](int x, int y) {
        if (tail && y == markBottom)
            return x >= markLeft - 1 && x <= markRight + 1;
        for (int dx = -1; dx <= 1; ++dx) {
            if (x + dx >= r.left && x + dx < r.right && shapes.isMark(x + dx, y))
                return true;
        }
        return false;
    };
    const double middle = (markTop + markBottom) / 2.0;
    double sumX[2] = {0, 0}, sum[2] = {0, 0};
    for (int y = markTop; y <= markBottom; ++y) {
        if (y == middle)
            continue;
        const int half = y < middle ? 0 : 1;
        for (int x = r.left; x < r.right; ++x) {
            if (!nearMark(x, y))
                continue;
            const int weight = ink.darkness(x, y);
            sumX[half] += double(weight) * x;
            sum[half] += weight;
        }
    }
    if (sum[0] <= 0 || sum[1] <= 0)
        return std::nullopt;
    const int markHeight = markBottom - markTop + 1;
    return QuoteMarkShape{(sumX[0] / sum[0] - sumX[1] / sum[1]) / markHeight, sum[0] / sum[1],
                          markHeight - (tail ? 1 : 0), strokes};
}

// The width of the run of ink in row y that holds or lies nearest column `middle`, within
// columns [left, right), with the anti-aliased column either side: its darkness over its
// darkest pixel's, so that fringes count as far as they are dark. 0 without ink.
double runWidth(const LinePixels& ink, int y, int left, int right, int middle) {
    int runStart = -1, runEnd = -1, bestAway = right - left;
    for (int x = left; x < right;) {
        if (!ink.isInk(x, y)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < right && ink.isInk(x, y))
            ++x;
        const int away = middle < start ? start - middle : middle >= x ? middle - x + 1 : 0;
        if (away < bestAway) {
            bestAway = away;
            runStart = start;
            runEnd = x;
        }
    }
    if (runStart < 0)
        return 0;
    int sum = 0, darkest = 0;
    for (int x = runStart - 1; x <= runEnd; ++x) {
        sum += ink.darkness(x, y);
        darkest = std::max(darkest, ink.darkness(x, y));
    }
    return double(sum) / darkest;
}

// Whether the line's face sets its letters on serifs: its l and i letters (plain stems in a
// sans face, as wide at their foot as above it) stand on feet wider than their stems. None
// with fewer than two such letters whose box the stem or its foot spans.
std::optional<bool> seriffedFace(const InkLine& line, const LinePixels& ink) {
    std::vector<double> feet;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const QString text = line.symbolText(i);
        if (text != u"l" && text != u"i")
            continue;
        const QRect box = line.symbols[i].ink.toAlignedRect();
        const int left = box.left() - 1, right = box.right() + 2;
        const int middle = box.center().x();
        int bottom = box.bottom();
        while (bottom > box.top() && runWidth(ink, bottom, left, right, middle) == 0)
            --bottom;
        const int stemRow = box.top() + int(std::lround(stemHeight * box.height()));
        const double stem = runWidth(ink, stemRow, left, right, middle);
        if (stem == 0 || bottom <= stemRow)
            continue;
        const double foot = std::max(runWidth(ink, bottom, left, right, middle),
                                     runWidth(ink, bottom - 1, left, right, middle));
        if (std::max(stem, foot) < box.width() - stemBoxSlack)
            continue;
        feet.push_back(foot - stem);
    }
    if (feet.size() < 2)
        return std::nullopt;
    std::nth_element(feet.begin(), feet.begin() + long(feet.size() / 2), feet.end());
    return feet[feet.size() / 2] >= serifFoot;
}

} // namespace

bool isQuoteMark(const QString& text) {
    return text == u"'" || text == u"\"" || text == u"\u2018" || text == u"\u2019" ||
           text == u"\u201c" || text == u"\u201d";
}

void measureQuoteMarks(InkLine& line, const LinePixels& ink) {
    if (!ink.readable())
        return;
    std::optional<std::optional<bool>> serifs;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        if (!isQuoteMark(line.symbolText(i)))
            continue;
        InkLine::Symbol& symbol = line.symbols[i];
        symbol.markShape = shapeOf(line, i, ink);
        if (symbol.markShape) {
            if (!serifs)
                serifs = seriffedFace(line, ink);
            symbol.markShape->serifs = *serifs;
        }
    }
}

} // namespace tarvelo::platform
