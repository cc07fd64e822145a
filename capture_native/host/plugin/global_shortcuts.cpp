#include "capture_native/host/plugin/global_shortcuts.h"

#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/protocol/channel_arguments.h"

#include <QDebug>

namespace tarvelo::host {

using capture_native::protocol::ChannelArguments;

namespace {

QString errorCode(ShortcutError::Kind kind) {
    switch (kind) {
    case ShortcutError::Kind::UnsupportedKey:
        return QStringLiteral("unsupported_key");
    case ShortcutError::Kind::Conflict:
        return QStringLiteral("shortcut_conflict");
    case ShortcutError::Kind::MissingModifier:
        return QStringLiteral("missing_modifier");
    }
    return QStringLiteral("bad_shortcut");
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

bool GlobalShortcuts::registerHotKey(TarveloShortcutAction action,
                                     const TarveloShortcut& shortcut) {
    return _hotKeys.registerHotKey(shortcut.keyCode, shortcut.modifierMask, hotKeyId(action),
                                   handlerFor(action));
}

void GlobalShortcuts::registerStoredShortcuts() {
    for (TarveloShortcutAction action : kShortcutActions) {
        const TarveloShortcut shortcut =
            TarveloShortcutPreferences::loadShortcut(_defaults, action);
        if (!registerHotKey(action, shortcut))
            qWarning().noquote() << QStringLiteral("Tarvelo: shortcut %1 for %2 is inactive")
                                        .arg(shortcut.display, rawValue(action));
    }
}

QVariantList GlobalShortcuts::shortcutMaps() const {
    return TarveloShortcutPreferences::shortcutMaps(_defaults);
}

void GlobalShortcuts::setShortcut(const QVariant& arguments, const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    // An empty text matches no action.
    const std::optional<TarveloShortcutAction> action =
        actionFromRawValue(args.string(QStringLiteral("action")).value_or(QString()));
    const std::optional<QString> key = args.string(QStringLiteral("key"));
    const std::optional<QStringList> modifiers = args.stringList(QStringLiteral("modifiers"));
    if (!action || !key || !modifiers) {
        reply.error(QStringLiteral("bad_args"),
                    QStringLiteral("setShortcut requires action, key, and modifiers"));
        return;
    }
    const auto checked =
        TarveloShortcutPreferences::validateShortcut(_defaults, *action, *key, *modifiers);
    if (const ShortcutError* error = std::get_if<ShortcutError>(&checked)) {
        reply.error(errorCode(error->kind), error->description());
        return;
    }
    const TarveloShortcut shortcut = std::get<TarveloShortcut>(checked);
    const TarveloShortcut previous = TarveloShortcutPreferences::loadShortcut(_defaults, *action);
    if (!registerHotKey(*action, shortcut)) {
        registerHotKey(*action, previous);
        reply.error(QStringLiteral("hotkey_unavailable"),
                    QStringLiteral("That shortcut is already used by the system or another app."));
        return;
    }
    TarveloShortcutPreferences::storeShortcut(_defaults, _center, shortcut, *action);
    reply.success(TarveloShortcutPreferences::shortcutMap(*action, shortcut));
}

} // namespace tarvelo::host
