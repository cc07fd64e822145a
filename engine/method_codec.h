#pragma once

#include "engine/method_result.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace tarvelo::engine {

struct MethodCall {
    QString method;
    QVariant arguments;
};

// How calls and their answers are framed inside one message:
// a call is {"method", "args"}; a success is [value]; an error is [code, message, details];
// no reply bytes at all means "not implemented". Event channels send events as success
// envelopes, stream errors as error envelopes, and empty bytes for the end of the stream.
// Encoding throws CodecError for values no channel carries; decoding throws CodecError
// for bytes of another shape.
namespace method_codec {

QByteArray encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const QByteArray& bytes);

QByteArray encodeSuccessEnvelope(const QVariant& value);
QByteArray encodeErrorEnvelope(const PlatformError& error);
// Empty (std::nullopt) reply bytes decode as NotImplemented.
MethodResult decodeEnvelope(const std::optional<QByteArray>& bytes);

} // namespace method_codec
} // namespace tarvelo::engine
