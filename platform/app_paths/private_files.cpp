/*
 * Narrows folders and files to their owner. A returned value is the error text, so a caller must
 * read "has a value" as failure.
 */
#include "platform/app_paths/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvelo::platform {

std::optional<QString> ensurePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path))
        return QStringLiteral("cannot create the folder %1").arg(path);
    // mkpath() also succeeds on a link to an existing folder, and setPermissions() would then
    // follow the link and change the rights of its target.
    if (QFileInfo(path).isSymLink())
        return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot make the folder %1 private").arg(path);
    return std::nullopt;
}

std::optional<QString> makeFilePrivate(const QString& path) {
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return QStringLiteral("cannot make the file %1 private").arg(path);
    return std::nullopt;
}

} // namespace tarvelo::platform
