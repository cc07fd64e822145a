/*
 * Keeps hot keys in two maps under the same id, one for the combination with its handler and one
 * for the description, and touches no window system. Registering and unregistering change both
 * maps together, so the queries and press() find an id in full or not at all. `taken` is read only
 * while registering, so a test fills it beforehand.
 */
#pragma once

#include "platform/hot_keys/hot_key_controller.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

namespace tarvelo::platform {

// For tests: keeps what is registered; a combination in `taken` is refused, as when another
// client holds it. press(id) runs the handler like a key press would.
class FakeHotKeyController : public HotKeyController {
public:
    struct Combination {
        quint32 keysym = 0;
        quint32 modifierMask = 0;
        bool operator==(const Combination&) const = default;
    };

    bool registerHotKey(quint32 keysym, quint32 modifierMask, quint32 id,
                        const QString& description, Handler handler) override {
        // The id is emptied before the refusal below, so a refused second registration also drops
        // what the id held.
        unregisterHotKey(id);
        const Combination combination{keysym, modifierMask};
        if (taken.contains(std::make_pair(keysym, modifierMask)))
            return false;
        _registered.insert(id, {combination, std::move(handler)});
        _descriptions.insert(id, description);
        return true;
    }
    void unregisterHotKey(quint32 id) override {
        _registered.remove(id);
        _descriptions.remove(id);
    }
    bool isRegistered() const override { return !_registered.isEmpty(); }

    std::optional<Combination> combination(quint32 id) const {
        if (!_registered.contains(id))
            return std::nullopt;
        return _registered.value(id).first;
    }
    QString description(quint32 id) const { return _descriptions.value(id); }
    bool press(quint32 id) const {
        if (!_registered.contains(id))
            return false;
        // The handler has run by the time press() returns, so a test needs no event loop.
        _registered.value(id).second();
        return true;
    }

    QSet<std::pair<quint32, quint32>> taken;

private:
    QMap<quint32, std::pair<Combination, Handler>> _registered;
    QMap<quint32, QString> _descriptions;
};

} // namespace tarvelo::platform
