#pragma once

#include <QLatin1StringView>

namespace tarvelo::capture_native::protocol::error_code {

// The codes a failed call answers with; the module tells failures apart by them.
inline constexpr QLatin1StringView kBadArgs{"bad_args"};
inline constexpr QLatin1StringView kSaveFailed{"save_failed"};
// The other side has no handler for the method.
inline constexpr QLatin1StringView kNotImplemented{"not_implemented"};
// The module could not read a call from the host.
inline constexpr QLatin1StringView kUnreadable{"error"};

// "backendBaseUrl": the host's backend could not start or has stopped; the message says so.
inline constexpr QLatin1StringView kBackendUnavailable{"backend_unavailable"};

// Why "setShortcut" refused a shortcut.
inline constexpr QLatin1StringView kUnsupportedKey{"unsupported_key"};
inline constexpr QLatin1StringView kShortcutConflict{"shortcut_conflict"};
inline constexpr QLatin1StringView kMissingModifier{"missing_modifier"};
inline constexpr QLatin1StringView kHotkeyUnavailable{"hotkey_unavailable"};

} // namespace tarvelo::capture_native::protocol::error_code
