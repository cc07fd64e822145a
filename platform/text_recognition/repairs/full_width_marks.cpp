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
    default:
        return mark;
    }
}

} // namespace

void restoreFullWidthMarks(InkLine& line) {
    for (qsizetype i = 1; i < line.text.size(); ++i) {
        if (isHanOrKana(line.text[i - 1]))
            line.text[i] = fullWidth(line.text[i]);
    }
}

} // namespace tarvelo::platform
