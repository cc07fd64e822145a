#include "capture_native/host/plugin/capture_native_plugin.h"

namespace tarvelo::host {

CaptureNativePlugin::CaptureNativePlugin(std::unique_ptr<platform::UserDefaults> defaults)
    : _defaults(std::move(defaults)) {}

void CaptureNativePlugin::registerWith(engine::PluginRegistrar& registrar) {
    _channel = std::make_unique<engine::MethodChannel>(QStringLiteral("capture_native"),
                                                       registrar.messenger);
    _channel->setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, reply); });
}

void CaptureNativePlugin::handle(const engine::MethodCall& call, const engine::MethodReply& reply) {
    if (call.method == QLatin1String("onboardingComplete"))
        reply.success(_defaults->boolValue(QStringLiteral("tarvelo.onboardingComplete")));
    else
        reply.notImplemented();
}

} // namespace tarvelo::host
