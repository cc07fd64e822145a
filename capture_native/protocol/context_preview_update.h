#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

enum class ContextPreviewPhase { Loading, Ready, Failed };

// The message of "updateContextPreview": the phase and, with "ready", what the sentence and
// the word mean in it.
struct ContextPreviewUpdate {
    ContextPreviewPhase phase = ContextPreviewPhase::Loading;
    std::optional<QString> sentenceMeaning;
    std::optional<QString> wordMeaning;
    bool operator==(const ContextPreviewUpdate&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError for arguments that are not a map, name no phase, or are
    // "ready" without both meanings; other phases carry none.
    static ContextPreviewUpdate fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
