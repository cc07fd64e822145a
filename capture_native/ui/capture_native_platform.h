#pragma once

#include "capture_native/protocol/capture_lifecycle_event.h"
#include "capture_native/protocol/overlay_requests.h"
#include "capture_native/protocol/shortcut_route.h"
#include "capture_native/ui/saved_export.h"
#include "capture_native/ui/saved_ref.h"
#include "capture_native/ui/tarvelo_shortcut.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tarvelo::capture_native {

class SnapshotStream;

// The UI module's view of the host plug-in. One process-wide instance, installed by the
// module's entry before anything uses it; it lives until the module unloads. Main thread.
//
// Every operation sends one call and completes when the host answers. A host error or a
// call the host does not handle fails the task with PlatformCallError; an answer of the
// wrong shape fails it with ChannelParseError. Empty answers read as false, "" or an empty
// list, as each operation says.
//
// The host's calls into the module arrive as signals, in the order the host sent them;
// each reaches the receivers connected at that moment.
class CaptureNativePlatform : public QObject {
    Q_OBJECT
public:
    static CaptureNativePlatform& instance();
    // Replaces the process-wide instance (the module entry installs the channel one).
    static void setInstance(std::unique_ptr<CaptureNativePlatform> platform);

    virtual QCoro::Task<void> showOverlay(QVariantMap map) = 0;
    virtual QCoro::Task<void> updateExplanation(QVariantMap map) = 0;
    virtual QCoro::Task<void> updateContextPreview(QVariantMap map) = 0;
    // One page of the entries after `afterSeq`: at most `limit` (the host may answer fewer,
    // or more that share the last one's seq); fewer than asked means no more are held.
    // Each element a fresh map; an element that is not a map fails the whole call.
    virtual QCoro::Task<QList<QVariantMap>> journalEntries(qint64 afterSeq, qint64 limit) = 0;
    virtual QCoro::Task<QString> installId() = 0;
    // The base URL of the backend the host runs for this computer, once it is ready. Fails
    // with PlatformCallError "backend_unavailable" and the message to show when it could not
    // start or has stopped.
    virtual QCoro::Task<QString> backendBaseUrl() = 0;
    virtual QCoro::Task<bool> onboardingComplete() = 0;
    virtual QCoro::Task<void> completeOnboarding() = 0;
    virtual QCoro::Task<bool> hasScreenRecordingPermission() = 0;
    virtual QCoro::Task<bool> requestScreenRecordingPermission() = 0;
    virtual QCoro::Task<void> openScreenRecordingSettings() = 0;
    virtual QCoro::Task<void> hideWindow() = 0;
    virtual QCoro::Task<void> requestOnboarding() = 0;
    virtual QCoro::Task<QList<TarveloShortcut>> shortcuts() = 0;
    // How the shortcuts reach the host in this session; fails with ChannelParseError on
    // anything but a known route.
    virtual QCoro::Task<protocol::ShortcutRoute> shortcutRoute() = 0;
    // Fails with ChannelParseError "setShortcut returned no shortcut" on an empty answer.
    virtual QCoro::Task<TarveloShortcut> setShortcut(QString action, QString key,
                                                     QStringList modifiers) = 0;
    virtual QCoro::Task<void> setAppearanceMode(QString mode) = 0;
    // Captures from the next one on read the pages of `language` ("en", "fr", "zh-Hans").
    virtual QCoro::Task<void> setLearningLanguage(QString language) = 0;
    // Where the file was saved and whether it was shown, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<SavedExport>> saveExportFile(QString suggestedName,
                                                                   QByteArray bytes) = 0;
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;
    virtual QCoro::Task<void> scheduleDailyReminder(int hour, int minute) = 0;
    virtual QCoro::Task<void> showImmediateNotification(QString body) = 0;
    virtual QCoro::Task<void> cancelReminder() = 0;

    // The recognition snapshots the host sends, created on first use and kept.
    virtual SnapshotStream& snapshots() = 0;

Q_SIGNALS:
    void captureSaved(const tarvelo::capture_native::SavedRef& saved);
    void showOnboardingRequested();
    void showSurfaceRequested(const QString& surface);
    void overlayExplainRequested(
        const tarvelo::capture_native::protocol::OverlayExplainRequest& request);
    void overlayContextPreviewRequested(
        const tarvelo::capture_native::protocol::OverlayContextPreviewRequest& request);
    void captureLifecycle(const tarvelo::capture_native::protocol::CaptureLifecycleEvent& event);
};

} // namespace tarvelo::capture_native
