#include "capture_native/host/plugin/host_capture_run.h"

#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/snapshot_stream.h"
#include "platform/pasteboard/clipboard_pasteboard.h"
#include "platform/screen_capture/screen_capture_access.h"

#include <QCoreApplication>
#include <QPointer>

namespace tarvelo::host {
namespace {

constexpr double kLoadingTimeoutSeconds = 6.0;
// Without screen capture the clipboard is all there is: allow the user longer to copy.
constexpr double kClipboardOnlyFreshnessSeconds = 10.0;

// What the UI module gets when there is no snapshot to send.
QVariantMap emptySnapshot() {
    return {
        {QStringLiteral("lines"), QVariantList()},
        {QStringLiteral("cursor"),
         QVariantMap{{QStringLiteral("x"), 0.5}, {QStringLiteral("y"), 0.5}}},
        {QStringLiteral("screenName"), QString(QLatin1String(""))},
        {QStringLiteral("recognitionLanguages"), QVariantList()},
    };
}

} // namespace

HostCaptureRun::HostCaptureRun(CaptureNativePlugin& plugin, Dependencies dependencies)
    : _snapshots(plugin.snapshots())
    , _screenCapture(plugin.screenCapture())
    , _lifecycle(plugin.lifecycle())
    , _engine(std::move(dependencies.engine))
    , _loading(plugin.appearance())
    , _pasteboard(std::move(dependencies.pasteboard))
    , _pasteboardMonitor(*_pasteboard, std::move(dependencies.clock)) {
    _pasteboardMonitor.start();
}

void HostCaptureRun::triggerCapture() {
    // Before the new start time replaces the previous capture's.
    _lifecycle.captureStarted();
    const quint64 seq = ++_captureSeq;
    const bool access = _screenCapture.preflight();
    runCapture(access, seq);
}

QCoro::Task<void> HostCaptureRun::runCapture(bool access, quint64 seq) {
    QVariantMap answer;
    if (access) {
        QPointer<HostCaptureRun> self = this;
        // The engine calls this on its worker: only hop to the main thread from there.
        auto onImage = [self, seq] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, seq] {
                    if (self)
                        self->imageTaken(seq);
                },
                Qt::QueuedConnection);
        };
        // The engine keeps what its worker needs, so the run may go away meanwhile.
        QCoro::Task<QVariantMap> capturing = _engine->captureSnapshot(onImage);
        answer = co_await std::move(capturing);
        if (!self)
            co_return;
        // The desktop may have refused or revoked the permission during the capture.
        access = _screenCapture.preflight();
    }
    if (!answer.contains(QStringLiteral("lines")) || answer.contains(QStringLiteral("error"))) {
        const QVariant code = answer.value(QStringLiteral("error"));
        answer = emptySnapshot();
        if (code.typeId() == QMetaType::QString)
            answer.insert(QStringLiteral("ocrError"), code);
    }
    answer.insert(QStringLiteral("screenRecordingEnabled"), access);
    // Always a later turn, so the trigger has returned before anything is sent.
    QMetaObject::invokeMethod(
        this, [this, answer, seq, access] { emitSnapshot(answer, seq, access); },
        Qt::QueuedConnection);
}

void HostCaptureRun::imageTaken(quint64 seq) {
    if (seq == _captureSeq)
        _loading.show(kLoadingTimeoutSeconds);
}

void HostCaptureRun::emitSnapshot(QVariantMap snapshot, quint64 seq, bool access) {
    if (seq != _captureSeq || !_snapshots.hasListener())
        return;
    const platform::PasteboardText clipboard = _pasteboardMonitor.currentText(
        access ? std::nullopt : std::optional(kClipboardOnlyFreshnessSeconds));
    if (clipboard.text && !clipboard.text->isEmpty())
        snapshot.insert(QStringLiteral("clipboard"),
                        QVariantMap{{QStringLiteral("text"), *clipboard.text},
                                    {QStringLiteral("fresh"), clipboard.fresh}});
    _snapshots.send(snapshot);
}

HostCaptureRun::Dependencies desktopCaptureRunDependencies() {
    HostCaptureRun::Dependencies dependencies;
    dependencies.engine = std::make_unique<CaptureEngine>();
    dependencies.pasteboard = std::make_unique<platform::ClipboardPasteboard>();
    return dependencies;
}

} // namespace tarvelo::host
