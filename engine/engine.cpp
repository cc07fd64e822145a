#include "engine/engine.h"

#include "platform/settings/app_settings.h"
#include "platform/url_opener/url_opener.h"

namespace tarvelo::engine {

Engine::Engine(std::unique_ptr<platform::UrlOpener> urlOpener)
    : _urlOpener(std::move(urlOpener)) {
    std::tie(_hostEnd, _moduleEnd) = InProcessMessenger::createPair();
    _plugins = std::make_unique<PluginRegistry>(PluginRegistrar{*_hostEnd, *_urlOpener});
}

// Plug-ins go first: they may still use the messenger while they wind down.
Engine::~Engine() {
    _plugins.reset();
}

QString Engine::appVersion() const {
    return platform::appVersion();
}

} // namespace tarvelo::engine
