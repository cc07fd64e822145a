// The channels' codec against any bytes: decoding fails only with CodecError, and what
// decodes encodes to bytes that decode and encode to the same bytes again.
#include "engine/message_codec.h"
#include "engine/method_codec.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvelo::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        // Compared as bytes: a NaN is not equal to itself.
        const QByteArray once = MessageCodec::encode(MessageCodec::decode(bytes));
        if (MessageCodec::encode(MessageCodec::decode(once)) != once)
            std::abort();
    } catch (const CodecError&) {
    }
    try {
        method_codec::decodeMethodCall(bytes);
    } catch (const CodecError&) {
    }
    try {
        method_codec::decodeEnvelope(bytes);
    } catch (const CodecError&) {
    }
    return 0;
}
