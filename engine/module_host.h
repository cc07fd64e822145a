#pragma once

#include "engine/binary_messenger.h"

#include <QString>

namespace tarvelo::platform {
class UrlOpener;
}

namespace tarvelo::engine {

// What the engine offers the UI module: its end of the messenger and the services it may
// not reach on its own. Outlives the module's root view. Main thread only.
class ModuleHost {
public:
    virtual ~ModuleHost() = default;
    virtual BinaryMessenger& messenger() = 0;
    virtual platform::UrlOpener& urlOpener() = 0;
    virtual QString appVersion() const = 0;
};

} // namespace tarvelo::engine
