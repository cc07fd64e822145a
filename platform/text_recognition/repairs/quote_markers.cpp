#include "platform/text_recognition/repairs/quote_markers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvelo::platform {
namespace {

// Two lines' markers stand at one place within this share of the line height.
constexpr double samePlace = 0.5;

// The marker a line starts with as a word of its own, text after it: '>' (">>" too) or '|'.
std::optional<QChar> leadingMarker(const InkLine& line) {
    const qsizetype space = line.text.indexOf(u' ');
    if (line.symbols.size() < 2 || space <= 0 || line.symbols.front().start != 0)
        return std::nullopt;
    const QStringView word = QStringView(line.text).left(space);
    if (word == u"|" || word == u"*")
        return word.front();
    if (std::all_of(word.begin(), word.end(), [](QChar c) { return c == u'>'; }))
        return u'>';
    return std::nullopt;
}

// Whether line j starts with `marker` where line i starts.
bool besideMarker(const InkLines& lines, size_t i, size_t j, QChar marker) {
    if (j >= lines.size() || leadingMarker(lines[j]) != marker)
        return false;
    const double height = std::max(lines[i].ink.height(), lines[j].ink.height());
    return std::abs(lines[i].symbols.front().ink.left() - lines[j].symbols.front().ink.left()) <=
           samePlace * height;
}

// Whether a line ends with a box's border: a "*" of its own after text.
bool endsInBorder(const InkLine& line) {
    return line.symbols.size() >= 2 && line.text.endsWith(QLatin1String(" *"));
}

bool besideBorder(const InkLines& lines, size_t i, size_t j) {
    if (j >= lines.size() || !endsInBorder(lines[j]))
        return false;
    const double height = std::max(lines[i].ink.height(), lines[j].ink.height());
    return std::abs(lines[i].symbols.back().ink.left() - lines[j].symbols.back().ink.left()) <=
           samePlace * height;
}

} // namespace

void dropQuoteMarkers(InkLines& lines) {
    std::vector<bool> drop(lines.size(), false), border(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto marker = leadingMarker(lines[i]);
        drop[i] = marker == QChar(u'>') ||
                  (marker && ((i > 0 && besideMarker(lines, i, i - 1, *marker)) ||
                              besideMarker(lines, i, i + 1, *marker)));
        border[i] = endsInBorder(lines[i]) &&
                    ((i > 0 && besideBorder(lines, i, i - 1)) || besideBorder(lines, i, i + 1));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (border[i]) {
            lines[i].removeSymbol(lines[i].symbols.size() - 1);
            lines[i].fitInkToSymbols();
        }
        if (!drop[i])
            continue;
        // A deeper quote's further markers ("> > text", ">> text" reads as one word).
        while (leadingMarker(lines[i]))
            lines[i].removeSymbol(0);
        lines[i].fitInkToSymbols();
    }
}

} // namespace tarvelo::platform
