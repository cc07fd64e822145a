#pragma once

#include <QString>
#include <stdexcept>

namespace tarvelo::local_store::sqlite {

// A failed SQLite call: the extended result code and the message the library gave (or
// ours, for misuse the library never saw, such as a closed connection).
class Error : public std::runtime_error {
public:
    Error(int code, const QString& message);

    int code() const { return _code; }
    // The primary result code (SQLITE_CONSTRAINT for SQLITE_CONSTRAINT_UNIQUE, ...).
    int primaryCode() const { return _code & 0xff; }
    const QString& message() const { return _message; }

private:
    int _code;
    QString _message;
};

} // namespace tarvelo::local_store::sqlite
