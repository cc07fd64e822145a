#pragma once

#include "engine/method_channel.h"

#include <QVariant>

namespace tarvelo::host {

// "saveCapture": checks the capture and appends it to the journal. Main thread.
class CaptureSaving {
public:
    virtual ~CaptureSaving() = default;
    // Answers `reply` once before it returns: {clientRowId, seq}, "bad_args" or
    // "save_failed".
    virtual void saveCapture(const QVariant& arguments, const engine::MethodReply& reply) = 0;
};

} // namespace tarvelo::host
