#pragma once

#include "engine/module_host.h"

#include <QLibrary>
#include <QString>
#include <memory>

class QWidget;

namespace tarvelo::engine {

// Loads a UI module (a shared library) and asks it for its root view. The library stays
// loaded for the life of the loader; destroy the view first. Code that keeps or destroys a
// Result includes <QWidget>: the engine itself does not expose widgets.
class ModuleLoader {
public:
    struct Result {
        std::unique_ptr<QWidget> rootView;
        // Why no view came: empty on success.
        QString error;
    };

    // `path` must be absolute, so no search path can put another library in its place.
    Result load(const QString& path, ModuleHost& host);

private:
    QLibrary _library;
};

// The default UI module: libtarvelo_app.so beside the running executable.
QString defaultModulePath();

} // namespace tarvelo::engine
