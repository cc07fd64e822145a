#include "capture_native/host/capture/capture_engine/covered_areas.h"

#include "platform/text_recognition/symbol_line.h"

#include <QPainter>
#include <algorithm>
#include <map>

namespace tarvelo::host {
namespace {

// Samples of the ground, about this many along each side of the image.
constexpr int groundGrid = 64;
// How far past a line's end an area still is where the line runs into it, in line heights:
// the recogniser may leave out a glyph cut by the area's edge, and the space before it.
constexpr double reach = 0.75;
// A text row runs on under an area that starts within one line pitch below it.
constexpr double rowPitch = 1.0;

QRectF pixelBox(const QRectF& box, QSize size) {
    return QRectF(box.x() * size.width(), (1.0 - box.y() - box.height()) * size.height(),
                  box.width() * size.width(), box.height() * size.height());
}

double verticalOverlap(const QRectF& a, const QRectF& b) {
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
}

double horizontalOverlap(const QRectF& a, const QRectF& b) {
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left());
}

bool sameRow(const QRectF& a, const QRectF& b) {
    return verticalOverlap(a, b) > 0.3 * std::min(a.height(), b.height());
}

// An area right after the line's end on its row: the line's last word may go on under it.
bool runsIntoArea(const QRectF& line, const std::vector<QRectF>& areas) {
    const double h = line.height();
    return std::any_of(areas.begin(), areas.end(), [&](const QRectF& area) {
        return sameRow(area, line) && area.left() >= line.right() - 0.5 * h &&
               area.left() <= line.right() + reach * h;
    });
}

// An area right before the line's start on its row: the line's first word may begin under it.
bool comesOutOfArea(const QRectF& line, const std::vector<QRectF>& areas) {
    const double h = line.height();
    return std::any_of(areas.begin(), areas.end(), [&](const QRectF& area) {
        return sameRow(area, line) && area.right() <= line.left() + 0.5 * h &&
               area.right() >= line.left() - reach * h;
    });
}

// An area the text of the line runs on into: right after its end, or over the next row.
bool endsAtArea(const QRectF& line, const std::vector<QRectF>& areas) {
    const double h = line.height();
    return runsIntoArea(line, areas) ||
           std::any_of(areas.begin(), areas.end(), [&](const QRectF& area) {
               return horizontalOverlap(area, line) > 0 && area.top() >= line.bottom() - 0.5 * h &&
                      area.top() <= line.bottom() + rowPitch * h;
           });
}

// An area the text of the line comes out of: right before its start, or over the row above.
bool startsAtArea(const QRectF& line, const std::vector<QRectF>& areas) {
    const double h = line.height();
    return comesOutOfArea(line, areas) ||
           std::any_of(areas.begin(), areas.end(), [&](const QRectF& area) {
               return horizontalOverlap(area, line) > 0 && area.bottom() <= line.top() + 0.5 * h &&
                      area.bottom() >= line.top() - rowPitch * h;
           });
}

struct Piece {
    std::unique_ptr<platform::RecognizedLine> line;
    QRectF box; // image pixels
};

// The code units `first` to `last` of the line, with their boxes, as a line of their own;
// none when none of them has a box.
std::optional<Piece> subLine(const platform::RecognizedLine& line, qsizetype first, qsizetype last,
                             QSize size) {
    const QString text = line.text();
    std::vector<platform::SymbolLine::Symbol> symbols;
    QRectF ink;
    for (qsizetype i = first; i <= last; ++i) {
        if (text[i].isSpace())
            continue;
        const std::optional<QRectF> box = line.boxForRange(i, i + 1);
        if (!box)
            continue;
        ink = ink.isNull() ? *box : ink.united(*box);
        symbols.push_back({i - first, i + 1 - first, *box});
    }
    if (symbols.empty())
        return std::nullopt;
    const qsizetype start = symbols.front().start;
    const qsizetype end = symbols.back().end;
    for (platform::SymbolLine::Symbol& symbol : symbols) {
        symbol.start -= start;
        symbol.end -= start;
    }
    const QRectF whole = line.box();
    const QRectF box(ink.x(), whole.y(), ink.width(), whole.height());
    auto piece = std::make_unique<platform::SymbolLine>(text.mid(first + start, end - start),
                                                        line.confidence(), box, symbols);
    return Piece{std::move(piece), pixelBox(box, size)};
}

// The line's code units whose boxes lie between `left` and `right` (image pixels) as a line
// of their own; none when no box lies there.
std::optional<Piece> pieceBetween(const platform::RecognizedLine& line, double left, double right,
                                  QSize size) {
    const QString text = line.text();
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace())
            continue;
        const std::optional<QRectF> box = line.boxForRange(i, i + 1);
        if (!box)
            continue;
        const double centre = pixelBox(*box, size).center().x();
        if (centre < left || centre >= right)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return std::nullopt;
    return subLine(line, first, last, size);
}

// The line, or its pieces between the areas it crosses.
void appendPieces(std::unique_ptr<platform::RecognizedLine> line, const std::vector<QRectF>& areas,
                  QSize size, std::vector<Piece>& pieces) {
    const QRectF box = pixelBox(line->box(), size);
    std::vector<QRectF> crossing;
    for (const QRectF& area : areas) {
        if (sameRow(area, box) && area.left() > box.left() && area.right() < box.right())
            crossing.push_back(area);
    }
    if (crossing.empty()) {
        pieces.push_back({std::move(line), box});
        return;
    }
    std::sort(crossing.begin(), crossing.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    double left = box.left();
    for (size_t i = 0; i <= crossing.size(); ++i) {
        const double right = i < crossing.size() ? crossing[i].left() : box.right() + 1;
        if (auto piece = pieceBetween(*line, left, right, size))
            pieces.push_back(std::move(*piece));
        if (i < crossing.size())
            left = crossing[i].right();
    }
}

// The pointer's piece: on its height, the nearest to it across.
std::optional<size_t> pieceAtPointer(const std::vector<Piece>& pieces, QPointF pointer) {
    std::optional<size_t> best;
    double bestDistance = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const QRectF& box = pieces[i].box;
        if (pointer.y() < box.top() || pointer.y() > box.bottom())
            continue;
        const double distance =
            std::max({0.0, box.left() - pointer.x(), pointer.x() - box.right()});
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The pieces of the pointer's text in reading order, rows from the top and each from the
// left: those in the pointer's column and those on a row with one of them, where the text
// goes on past an area.
std::vector<size_t> readingOrder(const std::vector<Piece>& pieces, size_t pointer) {
    const QRectF& at = pieces[pointer].box;
    std::vector<size_t> column;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (horizontalOverlap(pieces[i].box, at) > 0)
            column.push_back(i);
    }
    std::vector<size_t> flow;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (std::any_of(column.begin(), column.end(),
                        [&](size_t c) { return sameRow(pieces[c].box, pieces[i].box); }))
            flow.push_back(i);
    }
    std::sort(flow.begin(), flow.end(), [&](size_t a, size_t b) {
        return pieces[a].box.center().y() < pieces[b].box.center().y();
    });
    std::vector<std::vector<size_t>> rows;
    for (size_t i : flow) {
        if (rows.empty() || !sameRow(pieces[rows.back().front()].box, pieces[i].box))
            rows.emplace_back();
        rows.back().push_back(i);
    }
    flow.clear();
    for (std::vector<size_t>& row : rows) {
        std::sort(row.begin(), row.end(),
                  [&](size_t a, size_t b) { return pieces[a].box.left() < pieces[b].box.left(); });
        flow.insert(flow.end(), row.begin(), row.end());
    }
    return flow;
}

// The piece without a word that a cover cuts: the last one when the piece runs into an area,
// the first when it comes out of one; what is left of such a word reads as another word. The
// pointer's own word stays. None when nothing is left.
std::optional<Piece> withoutCutWords(Piece piece, const std::vector<QRectF>& areas, QSize size,
                                     QPointF pointer) {
    const QString text = piece.line->text();
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    const auto holdsPointer = [&](qsizetype from, qsizetype to) {
        const std::optional<QRectF> box = piece.line->boxForRange(from, to + 1);
        return box && pixelBox(*box, size).contains(pointer);
    };
    if (comesOutOfArea(piece.box, areas)) {
        qsizetype space = first;
        while (space <= last && !text[space].isSpace())
            ++space;
        if (!holdsPointer(first, space - 1))
            first = space;
    }
    if (runsIntoArea(piece.box, areas)) {
        qsizetype space = last;
        while (space >= first && !text[space].isSpace())
            --space;
        if (!holdsPointer(space + 1, last))
            last = space;
    }
    if (first == 0 && last == text.size() - 1)
        return piece;
    if (first > last)
        return std::nullopt;
    return subLine(*piece.line, first, last, size);
}

} // namespace

QImage withAreasMasked(const QImage& image, const std::vector<QRect>& areas) {
    if (areas.empty() || image.isNull())
        return image;
    const auto covered = [&](int x, int y) {
        return std::any_of(areas.begin(), areas.end(),
                           [&](const QRect& area) { return area.contains(x, y); });
    };
    std::map<QRgb, int> counts;
    const int columnStep = std::max(1, image.width() / groundGrid);
    const int rowStep = std::max(1, image.height() / groundGrid);
    for (int y = 0; y < image.height(); y += rowStep) {
        for (int x = 0; x < image.width(); x += columnStep) {
            if (!covered(x, y))
                ++counts[image.pixel(x, y)];
        }
    }
    QRgb ground = qRgb(255, 255, 255);
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            ground = colour;
            most = count;
        }
    }
    QImage masked = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&masked);
    for (const QRect& area : areas)
        painter.fillRect(area, QColor::fromRgb(ground));
    return masked;
}

platform::RecognizedLines cutAtCoveredAreas(platform::RecognizedLines lines,
                                            const std::vector<QRect>& areas, QSize imageSize,
                                            double cursorX, double cursorY) {
    if (areas.empty() || lines.empty() || imageSize.isEmpty())
        return lines;
    std::vector<QRectF> covered;
    for (const QRect& area : areas)
        covered.push_back(QRectF(area));
    std::vector<Piece> pieces;
    for (auto& line : lines)
        appendPieces(std::move(line), covered, imageSize, pieces);

    platform::RecognizedLines result;
    const QPointF pointer(cursorX * imageSize.width(), (1.0 - cursorY) * imageSize.height());
    const std::optional<size_t> at = pieceAtPointer(pieces, pointer);
    std::vector<bool> kept(pieces.size(), true);
    if (at) {
        const std::vector<size_t> flow = readingOrder(pieces, *at);
        const size_t position = size_t(std::find(flow.begin(), flow.end(), *at) - flow.begin());
        size_t last = position;
        while (!endsAtArea(pieces[flow[last]].box, covered) && last + 1 < flow.size() &&
               !startsAtArea(pieces[flow[last + 1]].box, covered))
            ++last;
        size_t first = position;
        while (!startsAtArea(pieces[flow[first]].box, covered) && first > 0 &&
               !endsAtArea(pieces[flow[first - 1]].box, covered))
            --first;
        for (size_t i = 0; i < flow.size(); ++i)
            kept[flow[i]] = i >= first && i <= last;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!kept[i])
            continue;
        if (std::optional<Piece> whole =
                withoutCutWords(std::move(pieces[i]), covered, imageSize, pointer))
            result.push_back(std::move(whole->line));
    }
    return result;
}

} // namespace tarvelo::host
