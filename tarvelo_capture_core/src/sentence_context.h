#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo::capture_core {

// The sentence at the pointer and the context grown around it.
struct LearningContext {
    std::optional<QString> sentence;
    QString context;

    friend bool operator==(const LearningContext&, const LearningContext&) = default;
};

// Sentence segmentation tuned for English prose (abbreviations, initialisms, decimals) that
// also understands CJK full stops and full-width punctuation; context growth; the length
// clip and the final cleaning of captured text. Stateless and pure. Lengths that limit
// output are code points; offsets and ranges are UTF-16 code units. Members whose names
// begin with "_" are steps, public so tests and the selection path can reach them.
struct LearningContextBuilder {
    // A context grows until it is longer than this many code points …
    static constexpr qsizetype kContextTarget = 359;
    // … and never grows past this; it is also the clip length.
    static constexpr qsizetype kMaxLength = 600;

    // One sentence of a text; end = start + length, exclusive.
    struct _Range {
        qsizetype start = 0;
        qsizetype length = 0;

        qsizetype end() const { return start + length; }
        friend bool operator==(const _Range&, const _Range&) = default;
    };

    // The sentence nearest `offset` (clamped into the text) and a context of whole
    // neighbouring sentences around it. Linear in the text's length.
    static LearningContext build(const QString& text, qsizetype offset);

    // Drops control, soft-hyphen, zero-width, bidi and other invisible format characters,
    // collapses white space and removes a space between two CJK characters.
    static QString sanitizeOutput(const QString& text);

    // At most 600 code points: a longer text is cut, trimmed and ends with "…".
    static QString _clipped(const QString& text);
    static QString _cleaned(const QString& text);

    static QList<_Range> _segment(const QString& text);
    static bool _periodTerminates(const QString& text, qsizetype position);
    static bool _isInitialismPeriod(const QString& text, qsizetype position);
    static bool _precededByAbbreviation(const QString& text, qsizetype position);
    // The ranges of _segment whose cleaned text is not empty.
    static QList<_Range> _sentenceRanges(const QString& text);
    static qsizetype _distance(qsizetype offset, const _Range& range);
    static QString _cleanedRange(const _Range& range, const QString& text);
    static QString _joinedSentences(const QList<_Range>& ranges, qsizetype from, qsizetype to,
                                    const QString& text);
    static QString _expandedContext(qsizetype index, const QList<_Range>& ranges,
                                    const QString& text);
};

} // namespace tarvelo::capture_core
