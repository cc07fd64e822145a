/*
 * Holds the token in an optional member; each operation tests its fail flag first, so a failing
 * call leaves the stored text untouched.
 */
#include "tarvelo_app_core/src/auth/memory_session_store.h"

namespace tarvelo::app_core::auth {

QCoro::Task<std::optional<QString>> MemorySessionStore::loadToken() {
    if (failLoad)
        throw SessionStoreException("the session store cannot be read");
    // Trimming happens on loading, because saveToken() keeps the text as given.
    if (!_stored || _stored->trimmed().isEmpty())
        co_return std::nullopt;
    co_return _stored->trimmed();
}

QCoro::Task<void> MemorySessionStore::saveToken(QString token) {
    if (failSave)
        throw SessionStoreException("the session store cannot be written");
    _stored = std::move(token);
    co_return;
}

QCoro::Task<void> MemorySessionStore::clear() {
    if (failClear)
        throw SessionStoreException("the session store cannot be cleared");
    _stored.reset();
    co_return;
}

} // namespace tarvelo::app_core::auth
