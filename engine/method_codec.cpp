/*
 * Defines how calls and replies look as channel values: a call is a map with "method" and "args",
 * a success is a list of one, an error a list of three. The list length alone separates success
 * from error.
 */
#include "engine/method_codec.h"

#include "engine/message_codec.h"

namespace tarvelo::engine::method_codec {

QByteArray encodeMethodCall(const MethodCall& call) {
    return MessageCodec::encode(QVariantMap{{QStringLiteral("method"), call.method},
                                            {QStringLiteral("args"), call.arguments}});
}

MethodCall decodeMethodCall(const QByteArray& bytes) {
    const QVariant decoded = MessageCodec::decode(bytes);
    const QVariantMap map = decoded.toMap();
    const QVariant method = map.value(QStringLiteral("method"));
    // toMap() gives an empty map for other kinds, so the lookup above is harmless before this
    // check. Missing "args" are accepted and read as null.
    if (decoded.typeId() != QMetaType::QVariantMap || method.typeId() != QMetaType::QString)
        throw CodecError("channel message is not a method call");
    return {method.toString(), map.value(QStringLiteral("args"))};
}

QByteArray encodeSuccessEnvelope(const QVariant& value) {
    // The wrapping keeps list results unambiguous: [1, 2, 3] travels as [[1, 2, 3]], whose size is
    // 1, not 3.
    return MessageCodec::encode(QVariantList{value});
}

QByteArray encodeErrorEnvelope(const PlatformError& error) {
    return MessageCodec::encode(QVariantList{error.code, error.message, error.details});
}

MethodResult decodeEnvelope(const std::optional<QByteArray>& bytes) {
    // Tested before decoding, because MessageCodec::decode() would turn empty bytes into null and
    // the call would then throw below.
    if (!bytes || bytes->isEmpty())
        return MethodResult::notImplemented();
    const QVariant decoded = MessageCodec::decode(*bytes);
    const QVariantList list = decoded.toList();
    if (decoded.typeId() == QMetaType::QVariantList && list.size() == 1)
        return MethodResult::success(list[0]);
    if (decoded.typeId() == QMetaType::QVariantList && list.size() == 3 &&
        list[0].typeId() == QMetaType::QString) {
        return MethodResult::failure({list[0].toString(), list[1].toString(), list[2]});
    }
    throw CodecError("channel reply is neither a success nor an error envelope");
}

} // namespace tarvelo::engine::method_codec
