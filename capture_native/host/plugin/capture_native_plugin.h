#pragma once

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "platform/user_defaults/user_defaults.h"

#include <memory>

namespace tarvelo::host {

// The host end of "capture_native". Answers the UI module's calls on the main thread.
class CaptureNativePlugin : public engine::HostPlugin {
public:
    explicit CaptureNativePlugin(std::unique_ptr<platform::UserDefaults> defaults);

    QString name() const override { return QStringLiteral("capture_native"); }
    void registerWith(engine::PluginRegistrar& registrar) override;

private:
    void handle(const engine::MethodCall& call, const engine::MethodReply& reply);

    std::unique_ptr<platform::UserDefaults> _defaults;
    std::unique_ptr<engine::MethodChannel> _channel;
};

} // namespace tarvelo::host
