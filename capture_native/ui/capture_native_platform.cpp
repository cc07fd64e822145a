/*
 * Keeps the process-wide platform in a function-local static, which is created on first use and
 * starts out empty.
 */
#include "capture_native/ui/capture_native_platform.h"

#include <stdexcept>

namespace tarvelo::capture_native {
namespace {

std::unique_ptr<CaptureNativePlatform>& installed() {
    static std::unique_ptr<CaptureNativePlatform> platform;
    return platform;
}

} // namespace

CaptureNativePlatform& CaptureNativePlatform::instance() {
    if (!installed())
        throw std::logic_error(
            "the capture plug-in client was used before the module installed it");
    return *installed();
}

void CaptureNativePlatform::setInstance(std::unique_ptr<CaptureNativePlatform> platform) {
    // The move destroys the previous platform, and with it the target of references that
    // instance() returned earlier.
    installed() = std::move(platform);
}

} // namespace tarvelo::capture_native
