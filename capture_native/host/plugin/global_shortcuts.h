#pragma once

#include "capture_native/host/plugin/shortcut_preferences.h"
#include "engine/method_channel.h"
#include "platform/hot_keys/hot_key_controller.h"

#include <functional>

namespace tarvelo::host {

// The plug-in's global shortcuts: the stored ones become hot keys at start-up, and
// "getShortcuts" and "setShortcut" read and change them. A press of the capture shortcut
// runs `triggerCapture`; review and Word Book ask for their surface (tarvelo.showSurface).
// Keeps references to everything it is given, which must outlive it. Main thread.
class GlobalShortcuts {
public:
    GlobalShortcuts(platform::UserDefaults& defaults, platform::NotificationCenter& center,
                    platform::HotKeyController& hotKeys, std::function<void()> triggerCapture);

    // One log line for each shortcut the system refuses; the others still work.
    void registerStoredShortcuts();
    QVariantList shortcutMaps() const;
    // Registers the new hot key before it stores the shortcut; when the system refuses it,
    // the previous one is registered again and nothing is stored. Answers `reply` at once.
    void setShortcut(const QVariant& arguments, const engine::MethodReply& reply);

private:
    platform::HotKeyController::Handler handlerFor(TarveloShortcutAction action) const;
    bool registerHotKey(TarveloShortcutAction action, const TarveloShortcut& shortcut);

    platform::UserDefaults& _defaults;
    platform::NotificationCenter& _center;
    platform::HotKeyController& _hotKeys;
    std::function<void()> _triggerCapture;
};

} // namespace tarvelo::host
