#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// The message of "onCaptureLifecycle": one step in a capture's life as the host reports it
// ("presented", "empty", "abandoned", "completed"), with the times and facts that step has.
struct CaptureLifecycleEvent {
    QString phase;
    std::optional<qint64> selToPanelMs;
    std::optional<qint64> panelToSaveMs;
    std::optional<qint64> totalMs;
    std::optional<QString> source;
    std::optional<bool> hasContext;
    std::optional<bool> langOverride;
    std::optional<QString> clientRowId;
    std::optional<QString> errorKind;

    bool operator==(const CaptureLifecycleEvent&) const = default;

    // The phase and the entries that are present.
    QVariantMap toMap() const;
    // Requires a text `phase`; the rest is optional but typed. Throws ChannelParseError.
    static CaptureLifecycleEvent fromMap(const QVariantMap& map);
};

} // namespace tarvelo::capture_native::protocol
