#pragma once

#include <QString>

namespace tarvelo::e2e {

// `text` with curly quote marks made straight, so what a test types compares with what the
// app shows.
inline QString plainQuotes(QString text) {
    text.replace(QChar(0x2019), u'\'').replace(QChar(0x2018), u'\'');
    text.replace(QChar(0x201c), u'"').replace(QChar(0x201d), u'"');
    return text;
}

} // namespace tarvelo::e2e
