/*
 * Converts the message that opens the overlay to a channel map and back. Reading refuses a non-map
 * itself and otherwise fills gaps with defaults. An empty map thus gives empty unit and context,
 * source "ocr", "en" for the three required languages, not saved and confidence 0.
 */
#include "capture_native/protocol/show_overlay_message.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

QVariantMap ShowOverlayMessage::toMap() const {
    QVariantMap map{
        {QStringLiteral("unit"), unit},
        {QStringLiteral("context"), context},
        {QStringLiteral("source"), source},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("learningLanguage"), learningLanguage},
        {QStringLiteral("explanationLanguage"), explanationLanguage},
        {QStringLiteral("alreadySaved"), alreadySaved},
        {QStringLiteral("brightness"), appearanceModeName(brightness)},
        {QStringLiteral("detectedSpanLanguageConfidence"), detectedSpanLanguageConfidence},
    };
    // The two optional languages are left out when unset, so the reader sees them as absent. The
    // confidence above is written even when no detected language goes with it.
    if (suggestedTargetLanguage)
        map.insert(QStringLiteral("suggestedTargetLanguage"), *suggestedTargetLanguage);
    if (detectedSpanLanguage)
        map.insert(QStringLiteral("detectedSpanLanguage"), *detectedSpanLanguage);
    return map;
}

ShowOverlayMessage ShowOverlayMessage::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    if (!args.isMap())
        throw ChannelParseError("showOverlay requires a map");
    // The fallback steps in only when no text could be read for the key. The lambda holds args by
    // reference, so it must not outlive this call.
    const auto text = [&args](const char* key, const QString& fallback) {
        return args.string(QLatin1String(key)).value_or(fallback);
    };
    const QString english = QStringLiteral("en");
    ShowOverlayMessage message;
    message.unit = text("unit", QString());
    message.context = text("context", QString());
    message.source = text("source", QStringLiteral("ocr"));
    message.targetLanguage = text("targetLanguage", english);
    message.learningLanguage = text("learningLanguage", english);
    message.explanationLanguage = text("explanationLanguage", english);
    message.alreadySaved = args.boolean(QStringLiteral("alreadySaved")).value_or(false);
    // A missing brightness goes on as the empty text, which leaves the choice of the mode to
    // appearanceModeFromName.
    message.brightness = appearanceModeFromName(text("brightness", QString()));
    // No fallback for these two: "en" here would look like a real suggestion or detection.
    message.suggestedTargetLanguage = args.string(QStringLiteral("suggestedTargetLanguage"));
    message.detectedSpanLanguage = args.string(QStringLiteral("detectedSpanLanguage"));
    message.detectedSpanLanguageConfidence =
        args.number(QStringLiteral("detectedSpanLanguageConfidence")).value_or(0);
    return message;
}

} // namespace tarvelo::capture_native::protocol
