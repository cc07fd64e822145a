#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <variant>

namespace tarvelo::backend {

// A gzip or zlib body inflated whole, or why it could not be: "ends early" for a stream cut
// before its end (what Qt's own decompression lets pass as a shorter answer), "is corrupt",
// or "answered more than <limit> bytes", so a small answer cannot inflate past the limit.
std::variant<QByteArray, std::string> inflateBody(const QByteArray& compressed, qint64 limit);

} // namespace tarvelo::backend
