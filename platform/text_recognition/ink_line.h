#pragma once

#include "platform/text_recognition/typographic_rows.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace tarvelo::platform {

// A line as the recogniser found it, before its box is settled: the ink of its letters and
// where its row of text sits, in pixels of the image it was found in (y downward). Words are
// one space apart; the space has no symbol.
struct InkLine {
    struct Symbol {
        qsizetype start = 0; // code units of text
        qsizetype end = 0;
        QRectF ink;
    };

    QString text;
    double confidence = 0;
    QRectF ink;
    RowMetrics row;
    std::vector<Symbol> symbols;

    // The line in a larger image in which the image it was found in lies at `origin`, shown
    // `scale` times smaller than it was recognised.
    InkLine placed(QPointF origin, double scale) const;
};

using InkLines = std::vector<InkLine>;

} // namespace tarvelo::platform
