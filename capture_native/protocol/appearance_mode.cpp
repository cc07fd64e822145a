/*
 * Translates the appearance mode to and from its word on the wire, with one table serving both
 * directions. The request type wraps that word in a map under "mode" and reads it back leniently.
 */
#include "capture_native/protocol/appearance_mode.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/wire_words.h"

namespace tarvelo::capture_native::protocol {
namespace {

// A new mode needs a row here and a larger count.
constexpr WireWords<AppearanceMode, 3> kNames{{
    {AppearanceMode::System, "system"},
    {AppearanceMode::Light, "light"},
    {AppearanceMode::Dark, "dark"},
}};

} // namespace

QString appearanceModeName(AppearanceMode mode) {
    return wordOf(kNames, mode);
}

AppearanceMode appearanceModeFromName(QStringView name) {
    return valueOf(kNames, name).value_or(AppearanceMode::System);
}

QVariantMap AppearanceModeRequest::toMap() const {
    return {{QStringLiteral("mode"), appearanceModeName(mode)}};
}

AppearanceModeRequest AppearanceModeRequest::fromArguments(const QVariant& arguments) {
    // A missing or non-text mode becomes an empty text, which matches no row and so ends as
    // System.
    return {appearanceModeFromName(
        ChannelArguments(arguments).string(QStringLiteral("mode")).value_or(QString()))};
}

} // namespace tarvelo::capture_native::protocol
