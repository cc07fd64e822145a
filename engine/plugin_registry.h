#pragma once

#include "engine/binary_messenger.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tarvelo::platform {
class UrlOpener;
}

namespace tarvelo::engine {

// What a host plug-in gets when it registers: the host's end of the messenger and the
// engine's services. Valid for the life of the engine.
struct PluginRegistrar {
    BinaryMessenger& messenger;
    platform::UrlOpener& urlOpener;
};

// A host-side plug-in: opens its channels when registered and lives as long as the engine.
class HostPlugin {
public:
    virtual ~HostPlugin() = default;
    virtual QString name() const = 0;
    virtual void registerWith(PluginRegistrar& registrar) = 0;
};

// Owns the host plug-ins in registration order; they are destroyed in reverse order.
class PluginRegistry {
public:
    explicit PluginRegistry(PluginRegistrar registrar)
        : _registrar(registrar) {}
    ~PluginRegistry();

    // Registers at once: the plug-in's channels are open when this returns.
    void registerPlugin(std::unique_ptr<HostPlugin> plugin);
    QStringList names() const;

private:
    PluginRegistrar _registrar;
    std::vector<std::unique_ptr<HostPlugin>> _plugins;
};

} // namespace tarvelo::engine
