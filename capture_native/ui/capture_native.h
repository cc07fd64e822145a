#pragma once

#include "capture_native/protocol/context_preview_update.h"
#include "capture_native/protocol/explanation_update.h"
#include "capture_native/protocol/show_overlay_message.h"
#include "capture_native/ui/capture_native_platform.h"
#include "capture_native/ui/snapshot_stream.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tarvelo_capture_core/src/capture_result.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo::capture_native {

// The capture results of the host's snapshots, one stream per call of
// CaptureNative::captures(). Keeps the host's snapshot stream open while it lives. A
// snapshot that cannot be read or resolved is one failed() and the stream goes on.
class CaptureStream : public QObject {
    Q_OBJECT
public:
    using DebugTap =
        std::function<void(const capture_core::OcrSnapshot&, const capture_core::CaptureResult&)>;

    CaptureStream(SnapshotStream& snapshots, const capture_core::CaptureCascade& cascade,
                  DebugTap debugTap);

Q_SIGNALS:
    void capture(const tarvelo::capture_core::CaptureResult& result);
    void failed(const QString& error);

private:
    void resolve(const capture_core::OcrSnapshot& snapshot);

    const capture_core::CaptureCascade& _cascade;
    DebugTap _debugTap;
    std::unique_ptr<SnapshotStream::Subscription> _subscription;
};

// The showOverlay message for a capture result: `presentation` with the result's word, its
// source, and its sentence unless that is only the word again.
protocol::ShowOverlayMessage showOverlayMessage(const capture_core::CaptureResult& result,
                                                protocol::ShowOverlayMessage presentation);

// What the rest of the UI module holds of the host plug-in: every operation forwards to the
// process-wide CaptureNativePlatform, so facades share one channel and one set of streams.
// Failures as CaptureNativePlatform says. Main thread.
class CaptureNative {
public:
    CaptureNative();

    // Set by capture debugging; called with each snapshot and its result.
    void setDebugTap(CaptureStream::DebugTap tap) { _debugTap = std::move(tap); }

    // A new stream of capture results; the host sends snapshots while any stream lives.
    std::unique_ptr<CaptureStream> captures();
    // The platform's signals (saved, surface and onboarding requests, overlay requests,
    // lifecycle) are connected through this object.
    CaptureNativePlatform& platform() const { return _platform; }

    QCoro::Task<void> showOverlay(const capture_core::CaptureResult& result,
                                  const protocol::ShowOverlayMessage& presentation);
    QCoro::Task<void>
    updateOverlayExplanation(protocol::ExplanationPhase phase,
                             const std::optional<protocol::Explanation>& explanation = {});
    // The card's explanation failed because there is no backend to ask: `problem` says why.
    QCoro::Task<void> failOverlayExplanation(const QString& problem);
    QCoro::Task<void> updateOverlayContextPreview(protocol::ContextPreviewPhase phase,
                                                  std::optional<QString> sentenceMeaning = {},
                                                  std::optional<QString> wordMeaning = {});
    QCoro::Task<QList<QVariantMap>> journalEntries(qint64 afterSeq, qint64 limit) {
        return _platform.journalEntries(afterSeq, limit);
    }
    QCoro::Task<QString> installId() { return _platform.installId(); }
    QCoro::Task<QString> backendBaseUrl() { return _platform.backendBaseUrl(); }
    QCoro::Task<bool> onboardingComplete() { return _platform.onboardingComplete(); }
    QCoro::Task<void> completeOnboarding() { return _platform.completeOnboarding(); }
    QCoro::Task<bool> hasScreenRecordingPermission() {
        return _platform.hasScreenRecordingPermission();
    }
    QCoro::Task<bool> requestScreenRecordingPermission() {
        return _platform.requestScreenRecordingPermission();
    }
    QCoro::Task<void> openScreenRecordingSettings() {
        return _platform.openScreenRecordingSettings();
    }
    QCoro::Task<void> hideWindow() { return _platform.hideWindow(); }
    QCoro::Task<void> requestOnboarding() { return _platform.requestOnboarding(); }
    QCoro::Task<QList<TarveloShortcut>> shortcuts() { return _platform.shortcuts(); }
    QCoro::Task<protocol::ShortcutRoute> shortcutRoute() { return _platform.shortcutRoute(); }
    QCoro::Task<TarveloShortcut> setShortcut(const QString& action, const QString& key,
                                             const QStringList& modifiers) {
        return _platform.setShortcut(action, key, modifiers);
    }
    QCoro::Task<void> setAppearanceMode(const QString& mode) {
        return _platform.setAppearanceMode(mode);
    }
    QCoro::Task<void> setLearningLanguage(const QString& language) {
        return _platform.setLearningLanguage(language);
    }
    QCoro::Task<std::optional<SavedExport>> saveExportFile(const QString& suggestedName,
                                                           const QByteArray& bytes) {
        return _platform.saveExportFile(suggestedName, bytes);
    }
    QCoro::Task<bool> requestNotificationPermission() {
        return _platform.requestNotificationPermission();
    }
    QCoro::Task<void> scheduleDailyReminder(int hour, int minute) {
        return _platform.scheduleDailyReminder(hour, minute);
    }
    QCoro::Task<void> showImmediateNotification(const QString& body) {
        return _platform.showImmediateNotification(body);
    }
    QCoro::Task<void> cancelReminder() { return _platform.cancelReminder(); }

private:
    CaptureNativePlatform& _platform;
    capture_core::CaptureCascade _cascade;
    CaptureStream::DebugTap _debugTap;
};

} // namespace tarvelo::capture_native
