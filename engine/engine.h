#pragma once

#include "engine/in_process_messenger.h"
#include "engine/module_host.h"
#include "engine/plugin_registry.h"

#include <memory>

namespace tarvelo::platform {
class UrlOpener;
}

namespace tarvelo::engine {

// The stand-in for the UI toolkit's engine: one messenger with a host end and a UI-module
// end, the host plug-ins, and the services the module gets through ModuleHost. Create it
// on the main thread after the QApplication; it outlives the module's view.
class Engine : public ModuleHost {
public:
    explicit Engine(std::unique_ptr<platform::UrlOpener> urlOpener);
    ~Engine() override;

    PluginRegistry& plugins() { return *_plugins; }

    BinaryMessenger& messenger() override { return *_moduleEnd; }
    platform::UrlOpener& urlOpener() override { return *_urlOpener; }
    QString appVersion() const override;

private:
    std::unique_ptr<platform::UrlOpener> _urlOpener;
    std::unique_ptr<InProcessMessenger> _hostEnd;
    std::unique_ptr<InProcessMessenger> _moduleEnd;
    std::unique_ptr<PluginRegistry> _plugins;
};

} // namespace tarvelo::engine
