/*
 * Times a capture from its trigger to the overlay and on to the save, and sends each stage to the
 * UI module as a map. Two optional time stamps and a flag carry the state: the trigger sets the
 * first stamp and clears the second, the overlay sets the second and raises the flag, and an
 * outcome lowers it. Durations are worked out from the stamps when a report is built.
 */
#include "capture_native/host/plugin/capture_lifecycle.h"

#include "capture_native/protocol/channel_names.h"

#include <chrono>

namespace tarvelo::host {

namespace protocol = capture_native::protocol;

namespace {

constexpr quint64 kNanosPerMs = 1'000'000;
constexpr qint64 kLongestMs = 3'600'000;

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean anything.
quint64 systemUptimeNanos() {
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

} // namespace

// The UI calls are kept by reference and have to outlive this object.
CaptureLifecycle::CaptureLifecycle(const UiCalls& ui, UptimeClock clock)
    : _ui(ui)
    , _clock(clock ? std::move(clock) : UptimeClock(systemUptimeNanos)) {}

qint64 CaptureLifecycle::durationMs(quint64 from, quint64 to) {
    // The values are unsigned, so subtracting a later time from an earlier one would wrap to a
    // huge number.
    if (to < from)
        return 0;
    // Rounds down: 1,999,999 ns gives 1 ms.
    const quint64 ms = (to - from) / kNanosPerMs;
    return ms > quint64(kLongestMs) ? kLongestMs : qint64(ms);
}

void CaptureLifecycle::captureStarted() {
    // Has to come first, as it reads the previous capture's stamps, which the next lines
    // overwrite.
    reportAbandoned();
    _captureStartedAtNanos = _clock();
    _overlayPresentedAtNanos.reset();
    _awaitingCaptureOutcome = false;
}

void CaptureLifecycle::overlayPresented(const QString& source,
                                        const QString& defaultTargetLanguage) {
    _overlayPresentedAtNanos = _clock();
    _awaitingCaptureOutcome = true;
    _presentedSource = source;
    _presentedDefaultLanguage = defaultTargetLanguage;
    // Without a trigger there is nothing to measure from, so the overlay is noted but not
    // reported.
    if (!_captureStartedAtNanos)
        return;
    protocol::CaptureLifecycleEvent presented;
    presented.phase = QStringLiteral("presented");
    presented.selToPanelMs = durationMs(*_captureStartedAtNanos, *_overlayPresentedAtNanos);
    presented.source = _presentedSource.value_or(QStringLiteral("ocr"));
    send(presented);
}

void CaptureLifecycle::nothingFound() {
    _awaitingCaptureOutcome = false;
    if (_captureStartedAtNanos) {
        protocol::CaptureLifecycleEvent empty;
        empty.phase = QStringLiteral("empty");
        empty.selToPanelMs = durationMs(*_captureStartedAtNanos, _clock());
        send(empty);
    }
    // Without this stamp a later completion or abandonment sends nothing.
    _overlayPresentedAtNanos.reset();
}

void CaptureLifecycle::reportAbandoned() {
    if (!_awaitingCaptureOutcome)
        return;
    // Lowered before the stamps are checked, so a skipped report still ends the wait.
    _awaitingCaptureOutcome = false;
    if (!_captureStartedAtNanos || !_overlayPresentedAtNanos)
        return;
    protocol::CaptureLifecycleEvent abandoned;
    abandoned.phase = QStringLiteral("abandoned");
    abandoned.selToPanelMs = durationMs(*_captureStartedAtNanos, *_overlayPresentedAtNanos);
    send(abandoned);
}

void CaptureLifecycle::reportCompleted(const protocol::SavedCapture& saved, const QString& unit,
                                       const std::optional<QString>& context,
                                       const QString& targetLanguage, const QString& source) {
    _awaitingCaptureOutcome = false;
    if (!_captureStartedAtNanos || !_overlayPresentedAtNanos)
        return;
    // One reading serves both durations. Started at 0, shown at 400 ms and saved at 2400 ms gives
    // 400, 2000 and 2400.
    const quint64 now = _clock();
    const QString trimmedContext = context.value_or(QString()).trimmed();
    // A context that merely repeats the unit does not count: unit "luck" with context " luck "
    // gives false.
    const bool hasContext = !trimmedContext.isEmpty() && trimmedContext != unit.trimmed();
    // Compared with the default noted when the overlay came up; with none noted, it counts as no
    // override.
    const bool langOverride =
        _presentedDefaultLanguage && targetLanguage != *_presentedDefaultLanguage;
    protocol::CaptureLifecycleEvent completed;
    completed.phase = QStringLiteral("completed");
    completed.clientRowId = saved.clientRowId;
    completed.selToPanelMs = durationMs(*_captureStartedAtNanos, *_overlayPresentedAtNanos);
    completed.panelToSaveMs = durationMs(*_overlayPresentedAtNanos, now);
    completed.totalMs = durationMs(*_captureStartedAtNanos, now);
    completed.source = source;
    completed.hasContext = hasContext;
    completed.langOverride = langOverride;
    send(completed);
}

void CaptureLifecycle::send(const protocol::CaptureLifecycleEvent& report) const {
    _ui.send(protocol::ui_method::kOnCaptureLifecycle, report.toMap());
}

} // namespace tarvelo::host
