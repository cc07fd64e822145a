#pragma once

#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/overlay_capture.h"
#include "capture_native/host/plugin/capture_saving.h"

namespace tarvelo::host {

class CaptureJournal;
class CaptureLifecycle;
class CaptureNativePlugin;
class UiCalls;

// Writes saved captures to the plug-in's journal, synchronously on its queue, so an entry
// is on disk before anyone hears of it. A capture needs a known source ("ocr",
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
    // ("onCaptureSaved"). `completion` runs once, before this returns.
    void saveFromOverlay(const OverlaySaveRequest& request,
                         const CaptureOverlayController::SaveCompletion& completion);

private:
    CaptureJournal& _journal;
    CaptureLifecycle& _lifecycle;
    const UiCalls& _ui;
};

} // namespace tarvelo::host
