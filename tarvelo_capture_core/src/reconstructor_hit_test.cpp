/*
 * Finds the line and the token that a pointer position means. Each kind has a strict search, which
 * wants the point inside a box with a little slack, and a loose one, which takes the nearest box
 * below a limit. The caller runs the strict one first and passes the line found to the token
 * searches to narrow them. All comparisons between candidates are strict, so on a full tie the
 * earlier one in the list stays.
 */
#include "tarvelo_capture_core/src/reconstructor.h"

#include <algorithm>
#include <cmath>

// The hit tests of CaptureReconstructor: which line and which token lie under the pointer.
namespace tarvelo::capture_core {

namespace {

double outsideX(const NormPoint& p, const NormRect& b) {
    // At most one of the two differences is positive, so the result is the overshoot past the
    // nearer edge, or 0 within. For a box from 0.2 to 0.4, a point at 0.5 gives 0.1.
    return std::max({b.x - p.x, 0.0, p.x - b.right()});
}

double outsideY(const NormPoint& p, const NormRect& b) {
    return std::max({b.y - p.y, 0.0, p.y - b.top()});
}

bool holds(const NormRect& b, const NormPoint& p, double slackX, double slackY) {
    // Edges count as inside, so a point on the shared edge of two touching boxes is held by both
    // and the caller's ranking must decide.
    return b.x - slackX <= p.x && p.x <= b.right() + slackX && b.y - slackY <= p.y &&
           p.y <= b.top() + slackY;
}

} // namespace

double CaptureReconstructor::_normalizedDistance(const NormPoint& point, const NormRect& box) {
    // Past a corner both parts count: 0.03 across and 0.04 up give 0.05.
    return std::hypot(outsideX(point, box), outsideY(point, box));
}

double CaptureReconstructor::_tokenHitScore(const OcrToken& token, const NormPoint& point) {
    const NormRect& b = token.box;
    // Inside a box the first two terms are 0, so the centre distance and width decide. Of two
    // boxes centred on the point with widths 0.04 and 0.10, the narrower wins with 0.002 against
    // 0.005. Outside, a sideways miss costs twice a vertical one.
    return 8 * outsideX(point, b) + 4 * outsideY(point, b) + std::abs(b.centerX() - point.x) +
           0.05 * b.width;
}

std::optional<int> CaptureReconstructor::_lineIndexAt(const NormPoint& point,
                                                      const QList<OcrLine>& lines) {
    std::optional<int> exact;
    double exactDistance = 0;
    std::optional<int> slack;
    double slackDistance = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const NormRect& b = lines[i].box;
        const double d = std::abs(b.centerY() - point.y);
        if (holds(b, point, 0, 0)) {
            if (!exact || d < exactDistance) {
                exact = i;
                exactDistance = d;
            }
        } else if (holds(b, point, kLineSlackX, kLineSlackY)) {
            if (!slack || d < slackDistance) {
                slack = i;
                slackDistance = d;
            }
        }
    }
    return exact ? exact : slack;
}

std::optional<int> CaptureReconstructor::_nearestLineIndex(const NormPoint& point,
                                                           const QList<OcrLine>& lines) {
    std::optional<int> best;
    double bestDistance = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const double d = _normalizedDistance(point, lines[i].box);
        // A line at the limit or beyond is not a candidate, so a pointer far from all text gives
        // no line.
        if (d < kNearestLineLimit && (!best || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QList<OcrToken> CaptureReconstructor::_filteredTokens(const QList<OcrToken>& tokens,
                                                      std::optional<int> lineIndex) {
    // No line means no narrowing, while a line without tokens gives an empty list and so no hit.
    if (!lineIndex)
        return tokens;
    QList<OcrToken> out;
    for (const OcrToken& token : tokens) {
        if (token.line == *lineIndex)
            out.append(token);
    }
    return out;
}

std::optional<OcrToken> CaptureReconstructor::_tokenAt(const NormPoint& point,
                                                       const QList<OcrToken>& tokens,
                                                       std::optional<int> lineIndex) {
    std::optional<OcrToken> best;
    double bestScore = 0;
    for (const OcrToken& token : _filteredTokens(tokens, lineIndex)) {
        // The slack lets neighbouring tokens both hold a point in the narrow space between them;
        // the score then picks one.
        if (!holds(token.box, point, kTokenSlackX, kTokenSlackY))
            continue;
        const double score = _tokenHitScore(token, point);
        if (!best || score < bestScore) {
            best = token;
            bestScore = score;
        }
    }
    return best;
}

std::optional<OcrToken> CaptureReconstructor::_nearestToken(const NormPoint& point,
                                                            const QList<OcrToken>& tokens,
                                                            std::optional<int> lineIndex) {
    std::optional<OcrToken> best;
    double bestDistance = 0;
    double bestScore = 0;
    for (const OcrToken& token : _filteredTokens(tokens, lineIndex)) {
        const double d = _normalizedDistance(point, token.box);
        // Written as a negation so that a distance that is not a number is skipped as well.
        if (!(d < kNearestTokenLimit))
            continue;
        const double score = _tokenHitScore(token, point);
        // Equal distances do occur, since the distance is exactly 0 inside every box that holds
        // the point; the score settles those.
        if (!best || d < bestDistance || (d == bestDistance && score < bestScore)) {
            best = token;
            bestDistance = d;
            bestScore = score;
        }
    }
    return best;
}

} // namespace tarvelo::capture_core
