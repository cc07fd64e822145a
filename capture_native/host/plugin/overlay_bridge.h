#pragma once

#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/plugin/host_capture_saving.h"
#include "capture_native/host/plugin/overlay_methods.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tarvelo::host {

class CaptureLifecycle;
class CaptureLoadingController;
class CaptureNativePlugin;
class UiCalls;

// The plug-in's side of the floating overlay. The four channel methods reply at once and
// reach the overlay on a later turn of the main thread, in the order they arrived. The
// overlay is made on the first "showOverlay" or "showNothingFound" and kept; until then
// explanations and in-sentence answers are dropped. The overlay's saves go to the journal,
// its dismissals end the capture as abandoned, and its requests go to the UI module as
// "onOverlayExplainRequest" and "onOverlayContextPreviewRequest". Explanations reach the
// card only while its capture language is English. The appearance override that comes
// with "showOverlay" is kept for the cards after it until the plug-in's appearance changes.
// The plug-in and `loading` must outlive it. Main thread.
class OverlayBridge : public QObject, public OverlayMethods {
    Q_OBJECT
public:
    using OverlayFactory = std::function<std::unique_ptr<CaptureOverlayController>()>;

    OverlayBridge(CaptureNativePlugin& plugin, CaptureLoadingController& loading,
                  OverlayFactory makeOverlay);
    ~OverlayBridge() override;

    void showOverlay(const QVariant& arguments, const engine::MethodReply& reply) override;
    void updateExplanation(const QVariant& arguments, const engine::MethodReply& reply) override;
    void updateContextPreview(const QVariant& arguments, const engine::MethodReply& reply) override;
    void showNothingFound() override;

    // Null before the first card.
    CaptureOverlayController* overlay() const { return _overlay.get(); }

private:
    CaptureOverlayController& ensureOverlay();
    void present(const OverlayCapture& capture, platform::AppearanceMode appearance);
    void later(std::function<void()> step);

    CaptureLoadingController& _loading;
    CaptureLifecycle& _lifecycle;
    const UiCalls& _ui;
    HostCaptureSaving _saving;
    OverlayFactory _makeOverlay;
    std::unique_ptr<CaptureOverlayController> _overlay;
};

// The overlay of a desktop session: the real window in the plug-in's appearance, its
// "Nothing found." hint naming the capture shortcut as it is stored now.
OverlayBridge::OverlayFactory desktopOverlayFactory(CaptureNativePlugin& plugin);

} // namespace tarvelo::host
