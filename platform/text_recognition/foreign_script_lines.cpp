/*
 * Filters a page's lines in place, judging each on its own: one letter of a wrong script drops the
 * whole line, however many fit.
 */
#include "platform/text_recognition/foreign_script_lines.h"

#include <algorithm>

namespace tarvelo::platform {
namespace {

// Latin letters stand in text of every learning language (English names on a Chinese page).
bool isOfScript(char32_t scalar, LanguageScript script) {
    const QChar::Script of = QChar::script(scalar);
    if (of == QChar::Script_Han)
        return script == LanguageScript::han;
    // Whatever is neither Han, kana nor Hangul passes for both scripts, so a Greek or Cyrillic
    // letter drops no line.
    return of != QChar::Script_Hiragana && of != QChar::Script_Katakana &&
           of != QChar::Script_Hangul;
}

bool isForeign(const InkLine& line, LanguageScript script) {
    if (line.confidence < madeUpLineConfidence)
        return true;
    // Whole code points, since a rarer Han character takes two UTF-16 units.
    const auto scalars = line.text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [script](char32_t scalar) {
        return QChar::isLetter(scalar) && !isOfScript(scalar, script);
    });
}

} // namespace

void dropForeignScriptLines(InkLines& lines, LanguageScript script) {
    std::erase_if(lines, [script](const InkLine& line) { return isForeign(line, script); });
}

} // namespace tarvelo::platform
