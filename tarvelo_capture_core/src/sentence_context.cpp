/*
 * Cuts a text into sentence ranges, picks the one nearest an offset and grows a context of whole
 * neighbouring sentences around it; a second entry point cleans text for output. Building starts
 * with the ranges whose cleaned text is not empty, measures how far each lies from the offset,
 * then passes the index of the nearest one to the growth step. Ranges index the raw text and are
 * cleaned only when turned into strings, so the caller's offset and the ranges share one
 * coordinate system. Apart from a constant abbreviation set, no state is kept between calls.
 */
#include "tarvelo_capture_core/src/sentence_context.h"

#include "tarvelo_capture_core/src/unicode_text.h"

#include <QSet>
#include <algorithm>

namespace tarvelo::capture_core {

namespace {

// _segment double-checks only the ASCII period. The other marks end a sentence wherever they
// stand, so "a!b" is cut after the "!".
bool isTerminator(char16_t c) {
    switch (c) {
    case u'.':
    case u'!':
    case u'?':
    case u'\u2026':
    case u'\u3002':
    case u'\uFF01':
    case u'\uFF1F':
        return true;
    default:
        return false;
    }
}

// Marks that stay with the sentence when they follow its terminator. An opening straight quote
// after a space is not pulled in, because the space ends the run first.
bool isCloser(char16_t c) {
    switch (c) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case u'}':
    case u'\u2019':
    case u'\u201D':
    case u'\u300D':
    case u'\u300F':
    case u'\uFF09':
        return true;
    default:
        return false;
    }
}

// A letter, digit or further terminator after a period does not qualify, which keeps "3.14" whole.
// In "Wait... what" the first two periods fail and only the third, before the space, ends the
// sentence.
bool endsSentenceAfterPeriod(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029 ||
           c == 0x3000 || isCloser(c);
}

// The longest abbreviation has six letters; a longer run of letters is none of them.
constexpr qsizetype kLongestAbbreviation = 6;

// Entries are lower case and without periods, matching the lookup key. A word longer than
// kLongestAbbreviation would never be found, so adding one means raising that constant too. The
// set is built on the first call and then shared.
const QSet<QString>& abbreviations() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"mr",   "mrs",  "ms",  "mx",     "dr",     "prof", "st",    "sr",   "jr",
              "rev",  "hon",  "fr",  "messrs", "gen",    "col",  "capt",  "cmdr", "lt",
              "sgt",  "cpl",  "maj", "pvt",    "adm",    "brig", "gov",   "sen",  "rep",
              "pres", "supt", "det", "ofc",    "insp",   "vs",   "etc",   "eg",   "ie",
              "al",   "cf",   "viz", "esp",    "approx", "est",  "vol",   "vols", "pp",
              "fig",  "figs", "ch",  "sec",    "ed",     "eds",  "trans", "inc",  "corp",
              "ltd",  "co",   "llc", "plc",    "bros",   "assn", "dept",  "univ", "inst",
              "ave",  "blvd", "rd",  "hwy",    "ste",    "apt",  "jan",   "feb",  "mar",
              "apr",  "jun",  "jul", "aug",    "sep",    "sept", "oct",   "nov",  "dec"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Punctuation and full-width forms count as well as ideographs, kana and Hangul, so sanitizeOutput
// also drops a space between "。" and an ideograph.
bool isCjk(char32_t c) {
    const auto in = [c](char32_t low, char32_t high) { return c >= low && c <= high; };
    return in(0x2E80, 0x2EFF) || in(0x3000, 0x303F) || in(0x3040, 0x30FF) || in(0x3400, 0x4DBF) ||
           in(0x4E00, 0x9FFF) || in(0xAC00, 0xD7AF) || in(0xF900, 0xFAFF) || in(0xFE30, 0xFE4F) ||
           in(0xFF00, 0xFFEF) || in(0x20000, 0x2FA1F);
}

// Tab to carriage return (0x09 to 0x0D) and the separators 0x2028 and 0x2029 are left out on
// purpose of the ranges: dropping them would glue together the words on either side before white
// space is collapsed.
bool isInvisible(char32_t c) {
    const auto in = [c](char32_t low, char32_t high) { return c >= low && c <= high; };
    return in(0x0000, 0x0008) || in(0x000E, 0x001F) || in(0x007F, 0x009F) || c == 0x00AD ||
           in(0x200B, 0x200F) || in(0x202A, 0x202E) || in(0x2060, 0x206F) || c == 0xFEFF;
}

} // namespace

QString LearningContextBuilder::_cleaned(const QString& text) {
    return cleanedText(text);
}

QString LearningContextBuilder::_clipped(const QString& text) {
    if (codePointCount(text) <= kMaxLength)
        return text;
    // The cut can fall just after a space; trimming lets the ellipsis touch the last word. The
    // ellipsis is added to the code points kept, not counted among them.
    return trimWhiteSpace(leftCodePoints(text, kMaxLength)) + QChar(0x2026);
}

// Holds for the second and later periods of a form like "U.S.": at position 3 the letter "S" has a
// period before it. The first period needs no help, since the letter after it already prevents a
// cut.
bool LearningContextBuilder::_isInitialismPeriod(const QString& text, qsizetype position) {
    if (position <= 1)
        return false;
    return isAsciiLetter(text[position - 1].unicode()) && text[position - 2] == u'.';
}

bool LearningContextBuilder::_precededByAbbreviation(const QString& text, qsizetype position) {
    qsizetype begin = position;
    // Collects the letters that end right before the period, so "Dr." yields "Dr". Giving up at
    // the seventh letter bounds the work for each period, even in a very long word.
    while (begin > 0 && isAsciiLetter(text[begin - 1].unicode())) {
        --begin;
        if (position - begin > kLongestAbbreviation)
            return false;
    }
    // Letters of a longer word before them ("übrig" holds "brig"): no abbreviation.
    if (begin == position || (begin > 0 && text[begin - 1].isLetter()))
        return false;
    return abbreviations().contains(text.sliced(begin, position - begin).toLower());
}

bool LearningContextBuilder::_periodTerminates(const QString& text, qsizetype position) {
    // Both exceptions win over what follows the period, even at the end of the text. "Dr. Lee
    // left." is therefore cut only at its last period.
    if (_isInitialismPeriod(text, position) || _precededByAbbreviation(text, position))
        return false;
    return position + 1 >= text.size() || endsSentenceAfterPeriod(text[position + 1].unicode());
}

// The ranges are contiguous and cover the whole text; white space after a sentence opens the next
// range. For He said "Go." Then left. the ranges are {0, 13} and {13, 11}.
QList<LearningContextBuilder::_Range> LearningContextBuilder::_segment(const QString& text) {
    QList<_Range> ranges;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (!isTerminator(c) || (c == u'.' && !_periodTerminates(text, i))) {
            ++i;
            continue;
        }
        // Takes in the rest of a run such as "?!" or a closing quote. Without this, each further
        // terminator would become a sentence of its own.
        qsizetype j = i + 1;
        while (j < n && (isTerminator(text[j].unicode()) || isCloser(text[j].unicode())))
            ++j;
        ranges.append({start, j - start});
        start = j;
        i = j;
    }
    // Keeps a tail without a terminator, or one whose last period belongs to an abbreviation.
    if (start < n)
        ranges.append({start, n - start});
    return ranges;
}

QString LearningContextBuilder::_cleanedRange(const _Range& range, const QString& text) {
    // sliced() needs bounds inside the text, so a range that sticks out is cut to it: {-2, 5}
    // reads units 0 to 2 of a long enough text.
    const qsizetype from = std::max<qsizetype>(range.start, 0);
    const qsizetype to = std::min(range.end(), text.size());
    if (to <= from)
        return QString();
    return _cleaned(text.sliced(from, to - from));
}

// "Hi. " segments into {0, 3} and {3, 1}; the second is only a space and is dropped. The kept
// ranges can thus have gaps, and an offset may lie in none of them.
QList<LearningContextBuilder::_Range> LearningContextBuilder::_sentenceRanges(const QString& text) {
    QList<_Range> kept;
    for (const _Range& range : _segment(text)) {
        if (!_cleanedRange(range, text).isEmpty())
            kept.append(range);
    }
    return kept;
}

// The end is exclusive, hence the + 1: offset 3 is at distance 1 from {0, 3} and also from a range
// that starts at 4.
qsizetype LearningContextBuilder::_distance(qsizetype offset, const _Range& range) {
    if (range.start <= offset && offset < range.end())
        return 0;
    if (offset < range.start)
        return range.start - offset;
    return offset - range.end() + 1;
}

// Both indices are inclusive and must exist in the list. The single space between non-empty pieces
// is what joinedLength in _expandedContext counts, so the two must change together.
QString LearningContextBuilder::_joinedSentences(const QList<_Range>& ranges, qsizetype from,
                                                 qsizetype to, const QString& text) {
    QString joined;
    for (qsizetype k = from; k <= to; ++k) {
        const QString sentence = _cleanedRange(ranges[k], text);
        if (sentence.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined.append(QLatin1Char(' '));
        joined.append(sentence);
    }
    return joined;
}

// Each round tries one sentence before and then one after. With lengths 100, 200, 150 and the
// middle one as start, the context grows from 200 to 301 to 452, then stops above the target of
// 359. A start sentence already above the target is returned alone and uncut.
QString LearningContextBuilder::_expandedContext(qsizetype index, const QList<_Range>& ranges,
                                                 const QString& text) {
    // Each sentence is cleaned and measured once: a neighbour that is refused as too long is
    // asked about again on every round.
    QList<qsizetype> lengths(ranges.size(), -1);
    const auto lengthOf = [&](qsizetype k) {
        // -1 marks a length not yet measured; 0 is a real result for an empty sentence.
        if (lengths[k] < 0)
            lengths[k] = codePointCount(_cleanedRange(ranges[k], text));
        return lengths[k];
    };
    const auto joinedLength = [&](qsizetype from, qsizetype to) {
        qsizetype total = 0;
        qsizetype pieces = 0;
        for (qsizetype k = from; k <= to; ++k) {
            if (const qsizetype length = lengthOf(k); length > 0) {
                total += length;
                ++pieces;
            }
        }
        // One joining space goes between neighbouring pieces: lengths 5 and 7 give 13.
        return pieces > 0 ? total + pieces - 1 : 0;
    };

    qsizetype from = index;
    qsizetype to = index;
    const qsizetype last = ranges.size() - 1;
    for (;;) {
        if (joinedLength(from, to) > kContextTarget)
            break;
        bool grew = false;
        if (from >= 1 && joinedLength(from - 1, to) <= kMaxLength) {
            --from;
            grew = true;
        }
        // The sentence just added in front may have passed the target; without this second test
        // the following one would be added as well.
        if (joinedLength(from, to) > kContextTarget)
            break;
        if (to < last && joinedLength(from, to + 1) <= kMaxLength) {
            ++to;
            grew = true;
        }
        // Neither side has a neighbour that fits, so another round would change nothing and the
        // loop would not end.
        if (!grew)
            break;
    }
    return _joinedSentences(ranges, from, to, text);
}

LearningContext LearningContextBuilder::build(const QString& text, qsizetype offset) {
    if (text.isEmpty())
        return {};
    // The offset must name an existing code unit, so one at or past the end moves to the last. The
    // empty text has returned already, because clamp is undefined when its upper bound is below
    // the lower.
    offset = std::clamp<qsizetype>(offset, 0, text.size() - 1);
    const QList<_Range> ranges = _sentenceRanges(text);
    if (ranges.isEmpty()) {
        const QString s = _clipped(_cleaned(text));
        return {s.isEmpty() ? std::nullopt : std::optional<QString>(s), s};
    }
    qsizetype best = 0;
    qsizetype bestDistance = _distance(offset, ranges[0]);
    for (qsizetype k = 1; k < ranges.size(); ++k) {
        const qsizetype d = _distance(offset, ranges[k]);
        // The strict comparison gives a tie to the earlier sentence.
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    const QString sentenceText = _cleanedRange(ranges[best], text);
    LearningContext result;
    // Only the sentence is clipped here; the context is limited by how it grows.
    if (!sentenceText.isEmpty())
        result.sentence = _clipped(sentenceText);
    result.context = _expandedContext(best, ranges, text);
    if (result.context.isEmpty())
        result.context = sentenceText;
    return result;
}

QString LearningContextBuilder::sanitizeOutput(const QString& text) {
    if (text.isEmpty())
        return text;
    // Invisible characters go first: removing one that stands between two spaces leaves a run,
    // which the cleaning below can then collapse into one space.
    QString visible;
    visible.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t c = codePointAt(text, i, &units);
        if (!isInvisible(c))
            visible.append(text.sliced(i, units));
        i += units;
    }
    const QString cleaned = _cleaned(visible);
    if (cleaned.isEmpty())
        return cleaned;

    QString out;
    out.reserve(cleaned.size());
    for (qsizetype i = 0; i < cleaned.size();) {
        qsizetype units = 1;
        const char32_t c = codePointAt(cleaned, i, &units);
        const bool space = c == 0x20 || c == 0x3000;
        // The bounds tests must precede the two lookups, which need a character on each side. "中
        // 文" becomes "中文", while "中 a" keeps its space.
        if (space && i > 0 && i + units < cleaned.size() && isCjk(codePointBefore(cleaned, i)) &&
            isCjk(codePointAt(cleaned, i + units))) {
            i += units;
            continue;
        }
        out.append(cleaned.sliced(i, units));
        i += units;
    }
    return out;
}

} // namespace tarvelo::capture_core
