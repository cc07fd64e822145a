/*
 * Swaps marks in the line's text one UTF-16 unit for another, so the text keeps its length and the
 * symbols' offsets into it still hold.
 */
#include "platform/text_recognition/repairs/full_width_marks.h"

namespace tarvelo::platform {
namespace {

bool isHanOrKana(QChar ch) {
    const QChar::Script script = ch.script();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana;
}

QChar fullWidth(QChar mark) {
    switch (mark.unicode()) {
    case u'!':
        return QChar(u'！');
    case u'?':
        return QChar(u'？');
    case u':':
        return QChar(u'：');
    case u';':
        return QChar(u'；');
    case u'(':
        return QChar(u'（');
    case u')':
        return QChar(u'）');
    default:
        return mark;
    }
}

} // namespace

void restoreFullWidthMarks(InkLine& line) {
    QString& text = line.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The previous character is seen after its own replacement: in "好?!" the "?" changes, but
        // the "!" then follows a mark, not a Han character, and stays.
        const bool afterHan = i > 0 && isHanOrKana(text[i - 1]);
        // An opening bracket is known by what it opens.
        const bool opensHan = text[i] == u'(' && i + 1 < text.size() && isHanOrKana(text[i + 1]);
        // Letters and other marks pass through here too and come back unchanged.
        if (afterHan || opensHan)
            text[i] = fullWidth(text[i]);
    }
}

} // namespace tarvelo::platform
