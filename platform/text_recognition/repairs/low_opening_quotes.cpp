/*
 * Walks the lines' characters with one flag that outlives each line, swapping one character for
 * another in place so text positions stay valid.
 */
#include "platform/text_recognition/repairs/low_opening_quotes.h"

namespace tarvelo::platform {

void restoreLowOpeningQuotes(InkLines& lines) {
    bool open = false;
    for (InkLine& line : lines) {
        for (QChar& ch : line.text) {
            if (ch == u'„') {
                open = true;
            } else if (open && (ch == u'"' || ch == u'”' || ch == u'“')) {
                ch = u'“';
                open = false;
            }
        }
    }
}

} // namespace tarvelo::platform
