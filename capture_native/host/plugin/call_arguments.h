#pragma once

#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/error_codes.h"
#include "engine/method_channel.h"

#include <QVariant>
#include <optional>

namespace tarvelo::host {

// A call's arguments read by the contract's `Message::fromArguments`, or none once `reply`
// was answered "bad_args" with the reason.
template <typename Message>
std::optional<Message> readCallArguments(const QVariant& arguments,
                                         const engine::MethodReply& reply) {
    try {
        return Message::fromArguments(arguments);
    } catch (const capture_native::protocol::ChannelParseError& e) {
        reply.error(capture_native::protocol::error_code::kBadArgs, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

} // namespace tarvelo::host
