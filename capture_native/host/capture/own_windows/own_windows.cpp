/*
 * Keeps one process-wide set of window ids behind a mutex. Registering an id twice stores it once,
 * so a single unregister removes it. Readers get a copy, which later changes do not touch.
 */
#include "capture_native/host/capture/own_windows/own_windows.h"

#include <mutex>

namespace tarvelo::host {
namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
QSet<quint32>& registry() {
    static QSet<quint32> ids;
    return ids;
}

} // namespace

void registerOwnWindow(quint32 windowId) {
    std::lock_guard lock(registryMutex());
    registry().insert(windowId);
}

void unregisterOwnWindow(quint32 windowId) {
    std::lock_guard lock(registryMutex());
    registry().remove(windowId);
}

QSet<quint32> ownWindowIds() {
    std::lock_guard lock(registryMutex());
    return registry();
}

} // namespace tarvelo::host
