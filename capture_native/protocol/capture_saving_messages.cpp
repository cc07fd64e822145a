/*
 * Converts the save request and its answer to and from channel maps. The two are read differently:
 * the request leniently, with an explicit check for its three required texts, and the saved
 * capture strictly, where a mistyped entry throws.
 */
#include "capture_native/protocol/capture_saving_messages.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

QVariantMap SaveCaptureRequest::toMap() const {
    QVariantMap map{{QStringLiteral("surfaceUnit"), surfaceUnit},
                    {QStringLiteral("targetLanguage"), targetLanguage},
                    {QStringLiteral("source"), source}};
    // An absent entry gets no key at all, while a present one is written even when it is 0 or
    // empty, so a spanStart of 0 survives the round trip.
    const auto insertPresent = [&map](const char* key, const auto& value) {
        if (value)
            map.insert(QLatin1String(key), *value);
    };
    insertPresent("capturedAt", capturedAt);
    insertPresent("contextText", contextText);
    insertPresent("contextLanguage", contextLanguage);
    insertPresent("spanStart", spanStart);
    insertPresent("spanEnd", spanEnd);
    return map;
}

SaveCaptureRequest SaveCaptureRequest::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    const std::optional<QString> unit = args.string(QStringLiteral("surfaceUnit"));
    const std::optional<QString> target = args.string(QStringLiteral("targetLanguage"));
    const std::optional<QString> source = args.string(QStringLiteral("source"));
    // Only absence or a wrong type fails here; an empty text passes, and judging the contents is
    // left to the host.
    if (!unit || !target || !source)
        throw ChannelParseError("saveCapture requires surfaceUnit, targetLanguage, source");
    // Filled by position, so the order must follow the struct's fields; spanStart and spanEnd
    // share a type and could be swapped unnoticed.
    return {*unit,
            *target,
            *source,
            args.integer(QStringLiteral("capturedAt")),
            args.string(QStringLiteral("contextText")),
            args.string(QStringLiteral("contextLanguage")),
            args.integer(QStringLiteral("spanStart")),
            args.integer(QStringLiteral("spanEnd"))};
}

QVariantMap SavedCapture::toMap() const {
    return {{QStringLiteral("clientRowId"), clientRowId},
            {QStringLiteral("seq"), QVariant::fromValue(seq)}};
}

SavedCapture SavedCapture::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "SavedCapture");
    // A fractional seq loses its fraction, so 7.9 reads as 7, but a missing or non-numeric one
    // throws.
    return {reader.requiredText(QStringLiteral("clientRowId")),
            reader.requiredInteger(QStringLiteral("seq"))};
}

} // namespace tarvelo::capture_native::protocol
