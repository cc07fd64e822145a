#pragma once

#include "engine/method_channel.h"

#include <QVariant>

namespace tarvelo::host {

// The overlay's side of the channel: "showOverlay", "updateExplanation",
// "updateContextPreview" and "showNothingFound". Main thread.
class OverlayMethods {
public:
    virtual ~OverlayMethods() = default;
    // Each reads `arguments` leniently, answers `reply` once before it returns (nil, or its
    // "bad_args" error) and applies its effect on a later turn of the main thread.
    virtual void showOverlay(const QVariant& arguments, const engine::MethodReply& reply) = 0;
    virtual void updateExplanation(const QVariant& arguments, const engine::MethodReply& reply) = 0;
    virtual void updateContextPreview(const QVariant& arguments,
                                      const engine::MethodReply& reply) = 0;
    // Queues the "Nothing found." card; the dispatcher answers nil.
    virtual void showNothingFound() = 0;
};

} // namespace tarvelo::host
