#pragma once

#include <QString>
#include <ostream>

// Readable QString values in failure messages. Beside QString, so GoogleTest finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
