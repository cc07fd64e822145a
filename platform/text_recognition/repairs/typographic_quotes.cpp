#include "platform/text_recognition/repairs/typographic_quotes.h"

#include "platform/text_recognition/repairs/quote_marks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tarvelo::platform {
namespace {

// The lean from which a mark is curly: straight marks stand within a few hundredths of
// upright.
constexpr double curlyLean = 0.06;
// Some faces draw the curly mark upright, a round head over a thin tail: its upper half holds
// this many times the ink of its lower half or more. A straight mark, a wedge at most, holds
// less than 1.8 times.
constexpr double curlyTaper = 1.85;
// An opening curly mark drawn upright has its head at its foot: its lower half holds this
// many times the ink of its upper half or more. A straight mark is never that much heavier
// below; it holds at most 1.2 times.
constexpr double curlyFoot = 1.3;
// A mark fewer pixels high shows too little to be curly by its shape alone.
constexpr int curlyHeight = 4;
// A sans face draws its closing curly mark as a raised comma, a head over a thin tail, upright
// in small text: a mark 3 to 5 pixels high with this taper or more is curly. Its straight mark
// tapers less there (a serif face's wedge as much, so this holds for sans faces alone).
constexpr int smallMarkLeast = 3;
constexpr int smallMarkMost = 5;
constexpr double sansCurlyTaper = 1.55;
// A mark at least this many pixels high, upright and as heavy below as above (within this
// factor either way) is plainly straight; every face draws its curly mark leaning or with a
// heavier head or foot.
constexpr int straightHeight = 5;
constexpr double straightLean = 0.03;
constexpr double straightTaper = 1.2;
// How a straight mark is drawn at its plainest: upright, as heavy below as above.
constexpr QuoteMarkShape plainStraight{0, 1, 0};
// Shapes differ by lean and taper in these steps, each about what sets one face's curly and
// straight marks apart in small text.
constexpr double leanStep = 0.05;
constexpr double taperStep = 0.3;
// A mark this many steps or more from the plainest straight one is unlike it.
constexpr double unlikeStraight = 1.0;
// Marks of one size of text: the heights of their rows' letters within this factor.
constexpr double sameSize = 1.2;
// A line is set in a fixed-width face where nearly all its letters next to each other in a word
// stand one cell apart (within this share of it), over at least `fixedPairs` pairs; a
// proportional face sets an i and an m far from that.
constexpr double cellTolerance = 0.15;
constexpr double fixedShare = 0.9;
constexpr int fixedPairs = 8;

enum class Drawn { Curly, Straight, Unsure };

bool setInFixedWidth(const InkLine& line) {
    std::vector<double> steps;
    for (size_t i = 0; i + 1 < line.symbols.size(); ++i) {
        if (line.sameWord(i))
            steps.push_back(line.symbols[i + 1].ink.center().x() -
                            line.symbols[i].ink.center().x());
    }
    if (int(steps.size()) < fixedPairs)
        return false;
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ssize(sorted) / 2, sorted.end());
    const double cell = sorted[sorted.size() / 2];
    const auto onCell = std::count_if(steps.begin(), steps.end(), [cell](double step) {
        return std::abs(step - cell) <= cellTolerance * cell;
    });
    return cell > 0 && double(onCell) >= fixedShare * double(steps.size());
}

// How the mark is drawn; an opening mark's head is at its foot, a closing one's at its top.
Drawn drawnAs(const std::optional<QuoteMarkShape>& shape, bool opening) {
    if (!shape)
        return Drawn::Unsure;
    const bool heavyHead = opening ? shape->taper * curlyFoot <= 1 : shape->taper >= curlyTaper;
    if (shape->height >= curlyHeight && (shape->lean >= curlyLean || heavyHead))
        return Drawn::Curly;
    if (!opening && shape->serifs == false && shape->height >= smallMarkLeast &&
        shape->height <= smallMarkMost && shape->taper >= sansCurlyTaper)
        return Drawn::Curly;
    if (shape->height >= straightHeight && std::abs(shape->lean) < straightLean &&
        shape->taper < straightTaper && shape->taper * straightTaper > 1)
        return Drawn::Straight;
    return Drawn::Unsure;
}

double distance(const QuoteMarkShape& a, const QuoteMarkShape& b) {
    return std::hypot((a.lean - b.lean) / leanStep, (a.taper - b.taper) / taperStep);
}

bool isStraightQuote(const QString& text) {
    return text == u"'" || text == u"\"";
}

bool isCurlyQuote(const QString& text) {
    return isQuoteMark(text) && !isStraightQuote(text);
}

// Whether the mark at [start, end) of `text` opens a word: nothing or a space or an opening
// bracket before it, a letter or digit after.
bool opensWord(const QString& text, qsizetype start, qsizetype end) {
    const bool before = start == 0 || text[start - 1].isSpace() ||
                        text[start - 1].category() == QChar::Punctuation_Open;
    return before && end < text.size() && text[end].isLetterOrNumber();
}

bool betweenLetters(const QString& text, qsizetype start, qsizetype end) {
    return start > 0 && end < text.size() && text[start - 1].isLetter() && text[end].isLetter();
}

struct Mark {
    size_t line = 0;
    size_t symbol = 0;
    QString read;
    bool opening = false;
    std::optional<QuoteMarkShape> shape;
    Drawn drawn = Drawn::Unsure;
    double textSize = 0;       // the row's letter height; 0 when unknown
    bool fixedWidth = false;   // its line set in a fixed-width face
    bool straightened = false; // read as curly, but straight (see straightByPeers)

    bool showsCurly() const {
        return !straightened &&
               (drawn == Drawn::Curly || (isCurlyQuote(read) && drawn != Drawn::Straight));
    }
    bool peerOf(const Mark& other) const {
        const double ratio = textSize / other.textSize;
        return &other != this && other.textSize > 0 && opening == other.opening &&
               ratio <= sameSize && ratio >= 1 / sameSize;
    }
};

// Whether a mark whose shape is unsure is curly by the page's other marks of its size and
// kind: some curly and its shape nearer theirs than any straight one's; with no shape of its
// own, some curly and none plainly straight. Where most of the curly ones lean, the face
// draws its straight mark upright but as tapered: to an upright mark, their upright twins are
// straight ones too.
bool curlyByPeers(const Mark& mark, const std::vector<Mark>& marks) {
    bool curlyPeer = false, straightPeer = false;
    std::vector<QuoteMarkShape> curly, straight{plainStraight};
    for (const Mark& other : marks) {
        if (!mark.peerOf(other))
            continue;
        curlyPeer = curlyPeer || other.showsCurly();
        straightPeer = straightPeer || other.drawn == Drawn::Straight;
        if (other.shape && other.showsCurly())
            curly.push_back(*other.shape);
        else if (other.shape && other.drawn == Drawn::Straight)
            straight.push_back(*other.shape);
    }
    if (!curlyPeer)
        return false;
    if (!mark.shape)
        return !straightPeer;
    const auto leaning = [](const QuoteMarkShape& shape) { return shape.lean >= curlyLean; };
    if (std::abs(mark.shape->lean) < straightLean &&
        2 * std::count_if(curly.begin(), curly.end(), leaning) > std::ssize(curly)) {
        for (const QuoteMarkShape& shape : curly)
            straight.push_back({0, shape.taper, shape.height, shape.strokes, shape.serifs});
    }
    const auto nearest = [&](const std::vector<QuoteMarkShape>& shapes) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const QuoteMarkShape& shape : shapes)
            nearest = std::min(nearest, distance(*mark.shape, shape));
        return nearest;
    };
    const double toStraight = nearest(straight);
    if (curly.empty())
        return toStraight >= unlikeStraight;
    return nearest(curly) < toStraight;
}

// Whether a mark read as curly, its shape unsure, is a straight one: upright, and in a line of
// a fixed-width face (which draws its straight marks as upright wedges, and leans its curly
// ones), or drawn like a plainly straight mark of the page's text of its size (opening or
// closing: a straight mark is the same both ways), and no mark of that size plainly curly.
// Tesseract reads a terminal's straight marks as curly now and then.
bool straightByPeers(const Mark& mark, const std::vector<Mark>& marks) {
    if (!mark.shape || std::abs(mark.shape->lean) >= curlyLean)
        return false;
    if (mark.fixedWidth)
        return true;
    bool likeStraight = false;
    for (const Mark& other : marks) {
        const double ratio = mark.textSize / other.textSize;
        if (&other == &mark || other.textSize <= 0 || ratio > sameSize || ratio < 1 / sameSize)
            continue;
        if (other.drawn == Drawn::Curly)
            return false;
        likeStraight = likeStraight || (other.drawn == Drawn::Straight && other.shape &&
                                        distance(*mark.shape, *other.shape) < unlikeStraight);
    }
    return likeStraight;
}

} // namespace

void restoreTypographicQuotes(InkLines& lines) {
    std::vector<Mark> marks;
    for (size_t l = 0; l < lines.size(); ++l) {
        const InkLine& line = lines[l];
        const bool fixedWidth = setInFixedWidth(line);
        for (size_t i = 0; i < line.symbols.size(); ++i) {
            const InkLine::Symbol& symbol = line.symbols[i];
            const QString text = line.symbolText(i);
            if (!isQuoteMark(text))
                continue;
            const bool opening = opensWord(line.text, symbol.start, symbol.end);
            marks.push_back({l, i, text, opening, symbol.markShape,
                             drawnAs(symbol.markShape, opening),
                             line.row.known() ? line.row.inkAscent : 0, fixedWidth});
        }
    }
    for (Mark& mark : marks) {
        mark.straightened =
            mark.drawn == Drawn::Unsure && isCurlyQuote(mark.read) && straightByPeers(mark, marks);
    }
    for (const Mark& mark : marks) {
        InkLine& line = lines[mark.line];
        const InkLine::Symbol& symbol = line.symbols[mark.symbol];
        // Tesseract now and then reads a double mark outside a word as a single one, never the
        // other way.
        const bool single =
            (mark.read == u"'" || mark.read == u"\u2018" || mark.read == u"\u2019") &&
            (betweenLetters(line.text, symbol.start, symbol.end) || !mark.shape ||
             mark.shape->strokes != 2);
        if (mark.drawn == Drawn::Straight || mark.straightened) {
            line.setSymbolText(mark.symbol, single ? QStringLiteral("'") : QStringLiteral("\""));
            continue;
        }
        if (mark.read == u"\u2018" && betweenLetters(line.text, symbol.start, symbol.end)) {
            line.setSymbolText(mark.symbol, QStringLiteral("\u2019"));
            continue;
        }
        const bool curly = isCurlyQuote(mark.read) || mark.drawn == Drawn::Curly ||
                           (!mark.fixedWidth && curlyByPeers(mark, marks));
        const bool opening = isCurlyQuote(mark.read)
                                 ? mark.read == u"\u2018" || mark.read == u"\u201c"
                                 : mark.opening;
        if (curly)
            line.setSymbolText(mark.symbol, QString(QChar(single ? (opening ? 0x2018 : 0x2019)
                                                                 : (opening ? 0x201C : 0x201D))));
        else if (!single)
            line.setSymbolText(mark.symbol, QStringLiteral("\""));
    }
}

} // namespace tarvelo::platform
