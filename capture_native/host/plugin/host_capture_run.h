#pragma once

#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/loading_indicator/capture_loading_controller.h"
#include "capture_native/host/plugin/capture_run.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboard_monitor.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <memory>

namespace tarvelo::platform {
class Appearance;
class ScreenCaptureAccess;
} // namespace tarvelo::platform

namespace tarvelo::host {

class CaptureLifecycle;
class CaptureNativePlugin;
class SnapshotStream;

// One capture from its trigger to the single snapshot map on "capture_native/snapshots".
// Each trigger starts a new generation: only the newest may show the loading indicator or
// emit, and an older capture still runs to its end and is then dropped. With screen
// capture permitted the engine captures and recognises on a worker and the loading
// indicator shows once the window image exists; without it the engine is not called.
// Every snapshot carries "screenRecordingEnabled", a failed or skipped capture the empty
// snapshot (with "ocrError" when the engine named its failure), and copied text the
// "clipboard" candidate. Nothing is sent while nobody listens. A trigger first reports the
// previous capture abandoned while its outcome is still awaited. Main thread.
class HostCaptureRun : public QObject, public CaptureRun {
    Q_OBJECT
public:
    struct Dependencies {
        std::unique_ptr<CaptureEngine> engine;
        std::unique_ptr<platform::Pasteboard> pasteboard;
        platform::PasteboardMonitor::Clock clock = std::chrono::steady_clock::now;
    };

    // Reads the plug-in's snapshot stream, screen-capture check, lifecycle and appearance,
    // which must outlive it; starts watching the clipboard at once.
    HostCaptureRun(CaptureNativePlugin& plugin, Dependencies dependencies);

    void triggerCapture() override;
    void setLearningLanguage(const QString& learningLanguage) override {
        _engine->setLearningLanguage(learningLanguage);
    }
    void warmUp() override { _engine->warmUp(); }

    // Shown while a capture is recognised; the overlay hides it when it comes up.
    CaptureLoadingController& loading() { return _loading; }

private:
    // Fire and forget: ends once, never throws, and does nothing after the run is gone.
    QCoro::Task<void> runCapture(bool access, quint64 seq);
    void imageTaken(quint64 seq);
    void emitSnapshot(QVariantMap snapshot, quint64 seq, bool access);

    const SnapshotStream& _snapshots;
    platform::ScreenCaptureAccess& _screenCapture;
    CaptureLifecycle& _lifecycle;
    std::unique_ptr<CaptureEngine> _engine;
    CaptureLoadingController _loading;
    std::unique_ptr<platform::Pasteboard> _pasteboard;
    platform::PasteboardMonitor _pasteboardMonitor;
    // Generation of the newest capture; wraps.
    quint64 _captureSeq = 0;
};

// The dependencies of a desktop session: the engine over the X display with Tesseract, and the
// system clipboard. Create after the QGuiApplication.
HostCaptureRun::Dependencies desktopCaptureRunDependencies();

} // namespace tarvelo::host
