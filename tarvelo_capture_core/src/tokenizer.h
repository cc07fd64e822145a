#pragma once

#include "tarvelo_capture_core/src/geometry.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo::capture_core {

// One word token of a line.
struct OcrToken {
    QString text;  // the word run's substring of the line text
    int line = 0;  // index into the reading-ordered line list
    int start = 0; // UTF-16 offset of the word in its line's text
    NormRect box;  // the word run's box as sent

    // "OcrToken(\"word\", line: 2, NormRect(...))"
    QString debugText() const;
};

// Word tokens and character boxes of lines. Stateless; members whose names begin with "_"
// are steps of reconstruction, public so the reconstructor and tests can reach them.
struct Tokenizer {
    // The tokens of one line from the host's word runs, sorted by start. A run is skipped
    // when its range is empty, negative or beyond the text, or when its substring holds no
    // letter, mark or number.
    static QList<OcrToken> _nativeTokensForLine(const QString& text, int lineIndex,
                                                const QList<OcrWordRun>& wordRuns);

    // The Han code units (U+3400–U+4DBF, U+4E00–U+9FFF, U+F900–U+FAFF) of the text,
    // counted per code unit, so characters outside the BMP never count.
    static int hanCharCount(const QString& text);
    // True when the text is not empty and every code unit is Han.
    static bool isHanRun(const QString& text);

    // Character boxes with every group of consecutive boxes that share one horizontal
    // extent split among its code units by width weight (a ligature, a shared box). No
    // boxes give none; a count that does not match the text's code units is kept as is.
    static std::optional<QList<NormRect>>
    refineCharBoxes(const QString& text, const std::optional<QList<NormRect>>& charBoxes);

    // The box of `count` code units from `start`: the measured boxes when usable, else an
    // estimate of the line box split by width weight. Any arguments are safe.
    static NormRect tokenBoundingBox(const QString& text, int start, int count,
                                     const NormRect& lineBox,
                                     const std::optional<QList<NormRect>>& charBoxes);

    // The horizontal union of the range's boxes with the line's y and height; none unless
    // every box of the range exists and has a positive size.
    static std::optional<NormRect>
    _accurateTokenBox(const std::optional<QList<NormRect>>& charBoxes, int start, int count,
                      const NormRect& lineBox);

    // Width weight of [from, to) cut to the text: 2 per East Asian wide code unit, else 1.
    static double _weight(const QString& text, qint64 from, qint64 to);
};

} // namespace tarvelo::capture_core
