/*
 * Implements the UI module's platform operations by exchanging messages with the host. Requests
 * end in call(), either directly, when the method checks the answer itself, or through a helper
 * for operations that need no answer or a plain yes or no. Calls from the host take the opposite
 * path through handleNativeCall() and leave as signals of the base class. Snapshots have a stream
 * of their own, built on the same messenger.
 */
#pragma once

#include "capture_native/ui/capture_native_platform.h"
#include "capture_native/ui/snapshot_stream.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <memory>

namespace tarvelo::capture_native {

// The platform over the engine's channels "capture_native" and "capture_native/snapshots".
// Its handler for the host's calls is installed at construction. The messenger outlives it.
class MethodChannelCaptureNative : public CaptureNativePlatform {
    Q_OBJECT
public:
    // Host calls can be delivered from here on, and a signal emitted before a receiver connects is
    // lost to it, so connect receivers before the host starts calling.
    explicit MethodChannelCaptureNative(engine::BinaryMessenger& messenger);

    QCoro::Task<void> showOverlay(QVariantMap map) override;
    QCoro::Task<void> updateExplanation(QVariantMap map) override;
    QCoro::Task<void> updateContextPreview(QVariantMap map) override;
    QCoro::Task<QList<QVariantMap>> journalEntries(qint64 afterSeq, qint64 limit) override;
    QCoro::Task<QString> installId() override;
    QCoro::Task<QString> backendBaseUrl() override;
    QCoro::Task<bool> onboardingComplete() override;
    QCoro::Task<void> completeOnboarding() override;
    QCoro::Task<bool> hasScreenRecordingPermission() override;
    QCoro::Task<bool> requestScreenRecordingPermission() override;
    QCoro::Task<void> openScreenRecordingSettings() override;
    QCoro::Task<void> hideWindow() override;
    QCoro::Task<void> requestOnboarding() override;
    QCoro::Task<QList<TarveloShortcut>> shortcuts() override;
    QCoro::Task<protocol::ShortcutRoute> shortcutRoute() override;
    // `action` has to be a name the protocol knows; others fail with ChannelParseError.
    QCoro::Task<TarveloShortcut> setShortcut(QString action, QString key,
                                             QStringList modifiers) override;
    QCoro::Task<void> setAppearanceMode(QString mode) override;
    QCoro::Task<void> setLearningLanguage(QString language) override;
    QCoro::Task<std::optional<SavedExport>> saveExportFile(QString suggestedName,
                                                           QByteArray bytes) override;
    QCoro::Task<bool> requestNotificationPermission() override;
    QCoro::Task<void> scheduleDailyReminder(int hour, int minute) override;
    QCoro::Task<void> showImmediateNotification(QString body) override;
    QCoro::Task<void> cancelReminder() override;

    SnapshotStream& snapshots() override;

private:
    // The host's answer, or PlatformCallError.
    QCoro::Task<QVariant> call(QString method, QVariant arguments = {});
    // Completes when the host has answered and ignores the value; failures still arrive as
    // exceptions.
    QCoro::Task<void> callForNothing(QString method, QVariant arguments = {});
    // Sends no arguments. An empty answer gives false, and one that is not a boolean throws
    // ChannelParseError.
    QCoro::Task<bool> callForBool(QString method);
    void handleNativeCall(const engine::MethodCall& call, const engine::MethodReply& reply);

    // Kept beyond construction because snapshots() needs it later.
    engine::BinaryMessenger& _messenger;
    engine::MethodChannel _methods;
    // Null until snapshots() is first called, then never replaced.
    std::unique_ptr<SnapshotStream> _snapshots;
};

} // namespace tarvelo::capture_native
