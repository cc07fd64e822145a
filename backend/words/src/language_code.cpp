/*
 * Checks the characters and length of a language tag, not whether such a language exists, so
 * "zz-9" passes.
 */
#include "backend/words/src/language_code.h"

namespace tarvelo::backend::words {

bool isLanguageCode(const QString& code) {
    if (code.isEmpty() || code.size() > 35)
        return false;
    for (const QChar c : code) {
        // The range test is needed because isLetterOrNumber also accepts letters beyond ASCII,
        // such as "é".
        const bool ascii = c.unicode() < 128 && c.isLetterOrNumber();
        if (!ascii && c != u'-' && c != u'_')
            return false;
    }
    return true;
}

} // namespace tarvelo::backend::words
