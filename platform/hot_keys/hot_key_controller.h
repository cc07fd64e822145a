#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace tarvelo::platform {

// System-wide key combinations that work whichever application has the focus. A key is an
// X11 keysym ("e" is 0x65) looked up in the current keyboard layout; modifiers are an X11
// modifier mask (Shift 0x1, Control 0x4, Mod1 0x8, Mod4 0x40). Main thread.
class HotKeyController {
public:
    using Handler = std::function<void()>;

    virtual ~HotKeyController() = default;

    // Registers the combination under `id`, first removing whatever `id` held. A press runs
    // `handler` on a later turn of the main thread, once per press however long the key is
    // held. `description` says what it does, for desktops that list the shortcuts apps hold.
    // False, with a log line, when the system refuses (another client holds the combination,
    // no key in the layout, no X11 display): `id` then has no hot key.
    virtual bool registerHotKey(quint32 keysym, quint32 modifierMask, quint32 id,
                                const QString& description, Handler handler) = 0;
    // Removes the hot key and the handler of `id`, if any.
    virtual void unregisterHotKey(quint32 id) = 0;
    // True while any hot key is registered.
    virtual bool isRegistered() const = 0;
};

} // namespace tarvelo::platform
