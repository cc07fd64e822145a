#include "engine/module_entry.h"

#include "capture_native/ui/capture_native_platform.h"
#include "capture_native/ui/method_channel_capture_native.h"
#include "tarvelo/src/shell/tarvelo_app.h"

#include <QObject>

using tarvelo::capture_native::CaptureNativePlatform;
using tarvelo::capture_native::MethodChannelCaptureNative;

TARVELO_MODULE_ENTRY QWidget* tarvelo_module_create(tarvelo::engine::ModuleHost* host) {
    if (!host)
        return nullptr;
    CaptureNativePlatform::setInstance(
        std::make_unique<MethodChannelCaptureNative>(host->messenger()));
    auto* root = new tarvelo::TarveloApp(*host);
    // The plug-in client talks through the host's messenger, so it goes with the view,
    // before the host winds the engine down.
    QObject::connect(root, &QObject::destroyed,
                     [] { CaptureNativePlatform::setInstance(nullptr); });
    return root;
}
