#pragma once

#include <QByteArray>
#include <QVariant>
#include <stdexcept>

namespace tarvelo::engine {

// A value that may not cross a channel, or bytes that are not a message.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The channels' message codec: CBOR, with integers and doubles kept apart (3 and 3.0
// arrive as they left). Both directions copy, so nothing is shared between the sides.
class MessageCodec {
public:
    // Throws CodecError naming the first part of `value` that is not a channel value.
    static QByteArray encode(const QVariant& value);
    // Answers null for empty bytes; throws CodecError for bytes that are not CBOR or hold
    // a kind no channel sends. Integers come back as qint64, maps as QVariantMap.
    static QVariant decode(const QByteArray& bytes);
};

} // namespace tarvelo::engine
