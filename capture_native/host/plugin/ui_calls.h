#pragma once

#include "engine/binary_messenger.h"

#include <QString>
#include <QVariant>

namespace tarvelo::host {

// Host → UI calls on "capture_native": sent from the main thread without a reply handler;
// the host never waits for, or reads, an answer. Until the plug-in has registered there is
// no channel, and calls are dropped.
class UiCalls {
public:
    void open(engine::BinaryMessenger& messenger) { _messenger = &messenger; }
    bool isOpen() const { return _messenger != nullptr; }

    // `arguments` must hold only channel kinds; anything else is refused with a log line.
    void send(const QString& method, const QVariant& arguments = {}) const;

private:
    engine::BinaryMessenger* _messenger = nullptr;
};

} // namespace tarvelo::host
