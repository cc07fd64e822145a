#pragma once

#include "capture_native/host/plugin/ui_calls.h"
#include "capture_native/protocol/capture_lifecycle_event.h"
#include "capture_native/protocol/capture_saving_messages.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tarvelo::host {

// A capture's life on the uptime clock, reported to the UI module as "onCaptureLifecycle":
// "presented" when its overlay comes up, "empty" when it found nothing, then at most one of
// "abandoned" (a new capture or a dismissal) and "completed" (a save). A report whose
// timestamps are missing is skipped. Owned by the plug-in; main thread only.
class CaptureLifecycle {
public:
    // Nanoseconds of a monotonic clock; empty means the system's uptime clock.
    using UptimeClock = std::function<quint64()>;

    CaptureLifecycle(const UiCalls& ui, UptimeClock clock);

    // Whole milliseconds from `from` to `to`: 0 below one millisecond or when `to` is
    // earlier, at most one hour.
    static qint64 durationMs(quint64 from, quint64 to);

    // A trigger: reports the previous capture abandoned while its outcome is awaited, then
    // starts the new capture's clock.
    void captureStarted();
    // The overlay is up for the newest capture: awaits its outcome and reports "presented".
    void overlayPresented(const QString& source, const QString& defaultTargetLanguage);
    // The "Nothing found." card: reports "empty"; no outcome is awaited.
    void nothingFound();
    // Sent once per awaited outcome; later calls send nothing.
    void reportAbandoned();
    // A save from the overlay, with the journal's answer; ends the awaited outcome.
    void reportCompleted(const capture_native::protocol::SavedCapture& saved, const QString& unit,
                         const std::optional<QString>& context, const QString& targetLanguage,
                         const QString& source);

private:
    void send(const capture_native::protocol::CaptureLifecycleEvent& report) const;

    const UiCalls& _ui;
    UptimeClock _clock;
    std::optional<quint64> _captureStartedAtNanos;
    std::optional<quint64> _overlayPresentedAtNanos;
    bool _awaitingCaptureOutcome = false;
    std::optional<QString> _presentedSource;
    std::optional<QString> _presentedDefaultLanguage;
};

} // namespace tarvelo::host
