/*
 * Links three things for each shortcut action: the stored preference, the hot key registered with
 * the system and the handler a press runs. Start-up goes from preferences to hot keys, while a
 * change goes the other way: it is validated, registered and only then stored. Both paths register
 * through the same helper, so an action keeps its id, description and handler whatever keys it is
 * given.
 */
#include "capture_native/host/plugin/global_shortcuts.h"

#include "capture_native/host/plugin/call_arguments.h"
#include "capture_native/host/plugin/host_notifications.h"

#include <QDebug>

namespace tarvelo::host {

namespace protocol = capture_native::protocol;

namespace {

// The switch has no default, so the compiler can warn when a new kind is added; the last return
// covers values outside the enum.
QString errorCode(ShortcutError::Kind kind) {
    switch (kind) {
    case ShortcutError::Kind::UnsupportedKey:
        return protocol::error_code::kUnsupportedKey;
    case ShortcutError::Kind::Conflict:
        return protocol::error_code::kShortcutConflict;
    case ShortcutError::Kind::MissingModifier:
        return protocol::error_code::kMissingModifier;
    }
    return protocol::error_code::kBadArgs;
}

} // namespace

GlobalShortcuts::GlobalShortcuts(platform::UserDefaults& defaults,
                                 platform::NotificationCenter& center,
                                 platform::HotKeyController& hotKeys,
                                 std::function<void()> triggerCapture)
    : _defaults(defaults)
    , _center(center)
    , _hotKeys(hotKeys)
    , _triggerCapture(std::move(triggerCapture)) {}

// The surface handlers capture the notification center's address rather than this object, so they
// depend only on the center staying alive. They post a request and leave showing the surface to
// whoever observes it.
platform::HotKeyController::Handler
GlobalShortcuts::handlerFor(TarveloShortcutAction action) const {
    switch (action) {
    case TarveloShortcutAction::Capture:
        return _triggerCapture;
    case TarveloShortcutAction::Review:
        return [center = &_center] { postSurfaceRequest(*center, QStringLiteral("review")); };
    case TarveloShortcutAction::WordBook:
        return [center = &_center] { postSurfaceRequest(*center, QStringLiteral("wordBook")); };
    }
    return {};
}

// The id comes from the action alone, so an action's new and previous shortcuts are registered
// under the same id.
bool GlobalShortcuts::registerHotKey(TarveloShortcutAction action,
                                     const TarveloShortcut& shortcut) {
    return _hotKeys.registerHotKey(shortcut.keyCode, shortcut.modifierMask, hotKeyId(action),
                                   description(action), handlerFor(action));
}

void GlobalShortcuts::registerStoredShortcuts() {
    for (TarveloShortcutAction action : kShortcutActions) {
        const TarveloShortcut shortcut =
            TarveloShortcutPreferences::loadShortcut(_defaults, action);
        // A refusal does not end the loop or alter the preference, so the same shortcut is tried
        // again at the next start.
        if (!registerHotKey(action, shortcut))
            qWarning().noquote() << QStringLiteral("Tarvelo: shortcut %1 for %2 is inactive")
                                        .arg(shortcut.display,
                                             protocol::shortcutActionName(action));
    }
}

QVariantList GlobalShortcuts::shortcutMaps() const {
    return TarveloShortcutPreferences::shortcutMaps(_defaults);
}

void GlobalShortcuts::setShortcut(const QVariant& arguments, const engine::MethodReply& reply) {
    const auto request = readCallArguments<protocol::SetShortcutRequest>(arguments, reply);
    if (!request)
        return;
    const TarveloShortcutAction action = request->action;
    // Validation comes before any hot key is touched, so a rejected key or modifier leaves the
    // current registration working.
    const auto checked = TarveloShortcutPreferences::validateShortcut(
        _defaults, action, request->key, request->modifiers);
    if (const ShortcutError* error = std::get_if<ShortcutError>(&checked)) {
        reply.error(errorCode(error->kind), error->description());
        return;
    }
    const TarveloShortcut shortcut = std::get<TarveloShortcut>(checked);
    // Read while the preferences still hold the old shortcut; it is what the action returns to if
    // the system refuses the new one.
    const TarveloShortcut previous = TarveloShortcutPreferences::loadShortcut(_defaults, action);
    if (!registerHotKey(action, shortcut)) {
        registerHotKey(action, previous);
        reply.error(protocol::error_code::kHotkeyUnavailable,
                    QStringLiteral("That shortcut is already used by the system or another app."));
        return;
    }
    // Reached only once the system has accepted the hot key, so a shortcut that was refused here
    // is not loaded at the next start.
    TarveloShortcutPreferences::storeShortcut(_defaults, _center, shortcut, action);
    reply.success(TarveloShortcutPreferences::shortcutMessage(action, shortcut).toMap());
}

} // namespace tarvelo::host
