/*
 * Hands the trimmed token to the store and deletes the old file only after the save went through,
 * so a failed read or save leaves the file in place for another try.
 */
#include "tarvelo/src/auth/legacy_token_migration.h"

#include <QFile>
#include <QLoggingCategory>

namespace tarvelo::auth {

QCoro::Task<void> migrateLegacyToken(app_core::auth::SessionStore& store, QString legacyFile) {
    QFile file(legacyFile);
    if (!file.exists())
        co_return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Tarvelo: the old session file cannot be read; it stays for the next start");
        co_return;
    }
    const QString token = QString::fromUtf8(file.readAll()).trimmed();
    file.close();
    // A file of nothing but whitespace holds no token: nothing is saved, and the file is still
    // deleted below.
    if (!token.isEmpty()) {
        bool stored = true;
        try {
            co_await store.saveToken(token);
        } catch (const std::exception& e) {
            qWarning("Tarvelo: the old session could not be moved to the credential store (%s); "
                     "trying again at the next start",
                     e.what());
            stored = false;
        }
        if (!stored)
            co_return;
    }
    if (!QFile::remove(legacyFile))
        qWarning("Tarvelo: the old session file could not be deleted");
}

} // namespace tarvelo::auth
