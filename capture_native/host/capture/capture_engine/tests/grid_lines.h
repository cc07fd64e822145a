#pragma once

#include "platform/text_recognition/ink_line.h"

#include <QStringList>

namespace tarvelo::host::testing {

// Lines 10 px a character, 20 px high, one every 30 px from the top, each character a symbol.
inline platform::InkLines linesOf(const QStringList& texts) {
    platform::InkLines lines;
    for (int i = 0; i < texts.size(); ++i) {
        platform::InkLine line;
        line.text = texts[i];
        line.ink = QRectF(0, 30 * i, 10 * texts[i].size(), 20);
        for (qsizetype c = 0; c < texts[i].size(); ++c) {
            if (!texts[i][c].isSpace())
                line.symbols.push_back({c, c + 1, QRectF(10 * c, 30 * i, 10, 20), {}});
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace tarvelo::host::testing
