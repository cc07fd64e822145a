/*
 * Translates channel values to CBOR bytes and back through a QCborValue tree. encode() first has
 * channelValueProblem() check the whole value, and toCbor() relies on that check instead of
 * reporting errors itself. decode() cannot assume a well-formed sender, so it and fromCbor() throw
 * CodecError for bytes or kinds they do not accept.
 */
#include "engine/message_codec.h"

#include "engine/channel_value.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace tarvelo::engine {
namespace {

// Call it with a value that channelValueProblem() accepted; other kinds would fall into the map
// case and come out as an empty or converted map.
QCborValue toCbor(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QCborValue(QCborValue::Null);
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // A ULongLong fits here because the check refused anything above the qint64 maximum.
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QVariantList: {
        QCborArray array;
        for (const QVariant& item : value.toList())
            array.append(toCbor(item));
        return array;
    }
    default: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), toCbor(it.value()));
        return map;
    }
    }
}

QVariant fromCbor(const QCborValue& value) {
    switch (value.type()) {
    // Both become an invalid QVariant, so a nullptr that was sent arrives as an invalid QVariant
    // too.
    case QCborValue::Null:
    case QCborValue::Undefined:
        return {};
    case QCborValue::False:
        return false;
    case QCborValue::True:
        return true;
    case QCborValue::Integer:
        // The width of the sent integer is lost: an Int 3 arrives as a LongLong 3, so receivers
        // should not test for QMetaType::Int.
        return QVariant::fromValue<qint64>(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::String:
        return value.toString();
    case QCborValue::ByteArray:
        return value.toByteArray();
    case QCborValue::Array: {
        QVariantList list;
        for (const QCborValue& item : value.toArray())
            list.append(fromCbor(item));
        return list;
    }
    case QCborValue::Map: {
        QVariantMap map;
        const QCborMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            // QVariantMap has string keys, so a CBOR map such as {1: "a"} is refused rather than
            // having its key converted.
            if (!it.key().isString())
                throw CodecError("channel message has a map key that is not a string");
            map.insert(it.key().toString(), fromCbor(it.value()));
        }
        return map;
    }
    // Tagged values such as CBOR dates end here, as do simple types other than the ones above.
    default:
        throw CodecError("channel message holds a CBOR kind no channel sends");
    }
}

} // namespace

QByteArray MessageCodec::encode(const QVariant& value) {
    // Checked before any conversion, so a bad part deep inside a list or map yields an exception
    // and no partial message.
    if (auto problem = channelValueProblem(value))
        throw CodecError(problem->toStdString());
    return toCbor(value).toCbor();
}

QVariant MessageCodec::decode(const QByteArray& bytes) {
    // Empty bytes are not valid CBOR, so they are handled before the parser would report an error.
    if (bytes.isEmpty())
        return {};
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError)
        throw CodecError("channel message is not valid CBOR: " + error.errorString().toStdString());
    return fromCbor(value);
}

} // namespace tarvelo::engine
