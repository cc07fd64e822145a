/*
 * Wraps one language tag in a channel map and reads it back.
 */
#include "capture_native/protocol/learning_language_request.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

QVariantMap LearningLanguageRequest::toMap() const {
    return {{QStringLiteral("language"), language}};
}

LearningLanguageRequest LearningLanguageRequest::fromArguments(const QVariant& arguments) {
    const QString language =
        ChannelArguments(arguments).string(QStringLiteral("language")).value_or(QString());
    // A missing language became the empty text above, so this refuses both. Any other text passes,
    // as the tag is not compared with known languages.
    if (language.isEmpty())
        throw ChannelParseError("no language");
    return {language};
}

} // namespace tarvelo::capture_native::protocol
