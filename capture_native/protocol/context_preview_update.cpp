/*
 * Carries a context-preview update to the channel's map form and back. One word table links each
 * phase to its wire word and serves both directions. Reading goes in a fixed order, first the map,
 * then the phase, then the two meanings, and throws at the first check that fails.
 */
#include "capture_native/protocol/context_preview_update.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/wire_words.h"

namespace tarvelo::capture_native::protocol {
namespace {

constexpr WireWords<ContextPreviewPhase, 3> kPreviewPhases{{
    {ContextPreviewPhase::Loading, "loading"},
    {ContextPreviewPhase::Ready, "ready"},
    {ContextPreviewPhase::Failed, "failed"},
}};

} // namespace

QVariantMap ContextPreviewUpdate::toMap() const {
    QVariantMap map{{QStringLiteral("phase"), wordOf(kPreviewPhases, phase)}};
    // The phase plays no part here: each meaning is written when it is set. A ready update with
    // only one of them gives a map that fromArguments refuses.
    if (sentenceMeaning)
        map.insert(QStringLiteral("sentenceMeaning"), *sentenceMeaning);
    if (wordMeaning)
        map.insert(QStringLiteral("wordMeaning"), *wordMeaning);
    return map;
}

ContextPreviewUpdate ContextPreviewUpdate::fromArguments(const QVariant& arguments) {
    const ChannelArguments values(arguments);
    if (!values.isMap())
        throw ChannelParseError("updateContextPreview requires a map");
    const QString phase = values.string(QStringLiteral("phase")).value_or(QString());
    const std::optional<ContextPreviewPhase> named = valueOf(kPreviewPhases, phase);
    if (!named)
        throw ChannelParseError(
            (QStringLiteral("unknown context-preview phase '") + phase + QLatin1Char('\''))
                .toStdString());
    // Loading and failed return before the meanings are looked at, so a wordMeaning sent along
    // with "loading" is dropped without an error.
    if (*named != ContextPreviewPhase::Ready)
        return {*named, std::nullopt, std::nullopt};
    const QString sentence = values.string(QStringLiteral("sentenceMeaning")).value_or(QString());
    const QString word = values.string(QStringLiteral("wordMeaning")).value_or(QString());
    // An absent meaning became the empty text above, so this one test refuses both absent and
    // empty.
    if (sentence.isEmpty() || word.isEmpty())
        throw ChannelParseError("context-preview ready requires sentenceMeaning + wordMeaning");
    return {*named, sentence, word};
}

} // namespace tarvelo::capture_native::protocol
