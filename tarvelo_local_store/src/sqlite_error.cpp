/*
 * Keeps the message twice: as UTF-8 for what() and as a QString for message().
 */
#include "tarvelo_local_store/src/sqlite_error.h"

namespace tarvelo::local_store::sqlite {

Error::Error(int code, const QString& message)
    : std::runtime_error(message.toStdString())
    , _code(code)
    , _message(message) {}

} // namespace tarvelo::local_store::sqlite
