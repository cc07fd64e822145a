/*
 * Creates private home and XDG folders under one temporary folder and points the process
 * environment at them, which later child processes inherit too.
 */
#include "tests/support/isolated_world.h"

#include <QDir>
#include <QFile>

namespace tarvelo::testing {

IsolatedWorld::IsolatedWorld() {
    const QString base = _dir.path();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& f : folders) {
        const QString path = base + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        // The XDG rules want the runtime folder open to its owner alone.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(f.variable, path.toLocal8Bit());
    }
    // These two are not created: left unset, lookups would fall back to the system's own folders.
    qputenv("XDG_DATA_DIRS", (base + QStringLiteral("/data-dirs")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (base + QStringLiteral("/config-dirs")).toLocal8Bit());
}

} // namespace tarvelo::testing
