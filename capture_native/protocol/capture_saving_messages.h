#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// The arguments of "saveCapture": what was captured, in which sentence and where in it. The
// host checks the source, the unit and the span.
struct SaveCaptureRequest {
    QString surfaceUnit;
    QString targetLanguage;
    QString source;
    // Milliseconds since the epoch; the host's clock when absent.
    std::optional<qint64> capturedAt;
    std::optional<QString> contextText;
    std::optional<QString> contextLanguage;
    std::optional<qint64> spanStart;
    std::optional<qint64> spanEnd;
    bool operator==(const SaveCaptureRequest&) const = default;

    // The texts and the entries that are present.
    QVariantMap toMap() const;
    // Throws ChannelParseError without text surfaceUnit, targetLanguage and source; a
    // mistyped optional entry reads as absent.
    static SaveCaptureRequest fromArguments(const QVariant& arguments);
};

// A capture the host's journal holds: the answer of "saveCapture" and the message of
// "onCaptureSaved".
struct SavedCapture {
    QString clientRowId;
    qint64 seq = 0;
    bool operator==(const SavedCapture&) const = default;

    QVariantMap toMap() const;
    // Requires a text clientRowId and a number seq; other keys are ignored. Throws
    // ChannelParseError.
    static SavedCapture fromMap(const QVariantMap& map);
};

} // namespace tarvelo::capture_native::protocol
