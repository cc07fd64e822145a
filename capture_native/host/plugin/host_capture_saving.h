#pragma once

#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/overlay_capture.h"
#include "capture_native/host/plugin/capture_saving.h"

#include <QVariantMap>
#include <functional>

namespace tarvelo::host {

class CaptureJournal;
class CaptureLifecycle;
class CaptureNativePlugin;
class UiCalls;

// Writes saved captures to the plug-in's journal on its queue, without the main thread
// waiting for it, and answers once the entry is on disk, on a later turn of the main thread,
// so nobody hears of an entry before it is durable. A capture needs a known source ("ocr",
// "clipboard", "selection"), a unit with a letter, mark or number, and a span with
// 0 <= start <= end. Uses the plug-in's journal, lifecycle and host → UI calls, which must
// outlive it. Main thread.
class HostCaptureSaving : public CaptureSaving {
public:
    explicit HostCaptureSaving(CaptureNativePlugin& plugin);

    // "saveCapture": only writes the entry and answers it.
    void saveCapture(const QVariant& arguments, const engine::MethodReply& reply) override;
    // The overlay's Save: writes the entry with the unit's place in the sentence (when it
    // occurs there once), reports the capture completed and tells the UI module
    // ("onCaptureSaved"). `completion` runs once: at once for a refused request, else when
    // the journal answered.
    void saveFromOverlay(const OverlaySaveRequest& request,
                         const CaptureOverlayController::SaveCompletion& completion);

private:
    // Runs `append` on the journal's queue and `answer` with its result on the main thread.
    void appendThenOnMainThread(std::function<QVariantMap()> append,
                                std::function<void(const QVariantMap&)> answer);

    CaptureNativePlugin& _plugin;
    CaptureJournal& _journal;
    CaptureLifecycle& _lifecycle;
    const UiCalls& _ui;
};

} // namespace tarvelo::host
