#pragma once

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

// The arguments of showOverlay beside the capture result itself.
struct OverlayPresentation {
    bool alreadySaved = false;
    QString brightness;
    std::optional<QString> detectedSpanLanguage;
    double detectedSpanLanguageConfidence = 0;
    QString explanationLanguage;
    QString learningLanguage;
    std::optional<QString> suggestedTargetLanguage;
    QString targetLanguage;
};

// The map showOverlay sends for a capture result.
QVariantMap showOverlayMap(const capture_core::CaptureResult& result,
                           const OverlayPresentation& presentation);

// One sense of a reading, one reading, and the origin of a word, as the overlay shows them.
struct OverlaySense {
    std::optional<QString> pos;
    QString gloss;
};

struct OverlayReading {
    QString ipaUs;
    QString ipaUk;
    QList<OverlaySense> senses;
};

struct OverlayOriginStep {
    QString title;
    QString text;
};

struct OverlayOrigin {
    QString core;
    QList<OverlayOriginStep> evolution;
};

// What a "ready" explanation update carries beside its phase.
struct OverlayExplanation {
    std::optional<QString> pos;
    std::optional<QString> meaning;
    std::optional<QString> summary;
    std::optional<OverlayOrigin> origin;
    QList<OverlayReading> readings;
};

// The map updateExplanation sends: the phase and, with an explanation, the fields it holds
// and every reading.
QVariantMap updateExplanationMap(const QString& phase,
                                 const std::optional<OverlayExplanation>& explanation);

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
                                  const OverlayPresentation& presentation);
    QCoro::Task<void>
    updateOverlayExplanation(const QString& phase,
                             const std::optional<OverlayExplanation>& explanation = {});
    QCoro::Task<void> updateOverlayContextPreview(const QString& phase,
                                                  std::optional<QString> sentenceMeaning = {},
                                                  std::optional<QString> wordMeaning = {});
    QCoro::Task<QList<QVariantMap>> journalEntries(qint64 afterSeq, qint64 limit) {
        return _platform.journalEntries(afterSeq, limit);
    }
    QCoro::Task<QString> installId() { return _platform.installId(); }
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
