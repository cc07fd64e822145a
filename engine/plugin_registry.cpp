/*
 * Registers plug-ins and keeps the registered ones until the registry goes.
 */
#include "engine/plugin_registry.h"

namespace tarvelo::engine {

PluginRegistry::~PluginRegistry() {
    // std::vector leaves the order of element destruction open, so popping from the back fixes it.
    while (!_plugins.empty())
        _plugins.pop_back();
}

void PluginRegistry::registerPlugin(std::unique_ptr<HostPlugin> plugin) {
    plugin->registerWith(_registrar);
    _plugins.push_back(std::move(plugin));
}

QStringList PluginRegistry::names() const {
    QStringList names;
    for (const auto& plugin : _plugins)
        names.append(plugin->name());
    return names;
}

} // namespace tarvelo::engine
