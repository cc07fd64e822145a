/*
 * Turns a library path into a root view through a chain of checks that stops at the first failure,
 * so a Result carries either a view or an error text. Path checks come before the library is
 * touched, and the view is made last.
 */
#include "engine/module_loader.h"

#include "engine/module_entry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

namespace tarvelo::engine {

ModuleLoader::Result ModuleLoader::load(const QString& path, ModuleHost& host) {
    if (!QFileInfo(path).isAbsolute())
        return {nullptr, QStringLiteral("the UI module path %1 is not absolute").arg(path)};
    if (!QFileInfo::exists(path))
        return {nullptr, QStringLiteral("the UI module %1 does not exist").arg(path)};
    _library.setFileName(path);
    if (!_library.load())
        return {nullptr, QStringLiteral("the UI module %1 cannot be loaded: %2")
                             .arg(path, _library.errorString())};
    auto create = reinterpret_cast<TarveloModuleCreate>(_library.resolve(kModuleEntrySymbol));
    if (!create)
        return {nullptr, QStringLiteral("the UI module %1 has no entry %2")
                             .arg(path, QLatin1String(kModuleEntrySymbol))};
    // The entry returns a raw pointer that the caller owns, so it goes into a unique_ptr at once.
    std::unique_ptr<QWidget> view(create(&host));
    if (!view)
        return {nullptr, QStringLiteral("the UI module %1 made no view").arg(path)};
    return {std::move(view), {}};
}

QString defaultModulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libtarvelo_app.so");
}

} // namespace tarvelo::engine
