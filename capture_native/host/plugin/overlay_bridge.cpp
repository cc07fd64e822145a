/*
 * Turns channel messages into overlay values and applies them in queued steps, while callbacks
 * lead from the overlay back to the journal, the lifecycle and the UI module. Arguments are read
 * and converted within the call, so a bad message is answered there and the queued step carries
 * its own copies. One overlay is created on demand and wired once. The explanation and preview
 * steps look for it only when they run, so an update sent right after the first showOverlay still
 * finds it.
 */
#include "capture_native/host/plugin/overlay_bridge.h"

#include "capture_native/host/capture/loading_indicator/capture_loading_controller.h"
#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/overlay_panel_view.h"
#include "capture_native/host/plugin/call_arguments.h"
#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/overlay_explanation_reader.h"
#include "capture_native/host/plugin/shortcut_preferences.h"
#include "capture_native/protocol/channel_names.h"
#include "capture_native/protocol/context_preview_update.h"
#include "capture_native/protocol/explanation_update.h"
#include "capture_native/protocol/overlay_requests.h"
#include "capture_native/protocol/show_overlay_message.h"
#include "capture_native/protocol/unit_language.h"

#include <QMetaObject>
#include <QPointer>

namespace tarvelo::host {

namespace protocol = capture_native::protocol;

namespace {

OverlayCapture overlayCapture(const protocol::ShowOverlayMessage& message) {
    OverlayCapture capture;
    // Only the unit loses its surrounding white space: " run " becomes "run", while the context is
    // passed on as sent.
    capture.unit = message.unit.trimmed();
    capture.context = message.context;
    capture.source = message.source;
    // The message's target and explanation languages enter as defaults, since the card's language
    // can be switched later; updateExplanation therefore asks the overlay for its language and not
    // this message.
    capture.defaultTargetLanguage = message.targetLanguage;
    capture.learningLanguage = message.learningLanguage;
    capture.defaultExplanationLanguage = message.explanationLanguage;
    capture.alreadySaved = message.alreadySaved;
    capture.suggestedTargetLanguage = message.suggestedTargetLanguage;
    capture.detectedSpanLanguage = message.detectedSpanLanguage;
    capture.detectedSpanLanguageConfidence = message.detectedSpanLanguageConfidence;
    return capture;
}

ExplanationSlotState explanationState(const protocol::ExplanationUpdate& update) {
    // Failed leaves the switch for the return after it, which also covers a value outside the
    // enumerators. Without a default label the compiler can warn when a new phase is not handled.
    switch (update.phase) {
    case protocol::ExplanationPhase::Loading:
        return explanation_slot::Loading{};
    case protocol::ExplanationPhase::Ready:
        // A Ready update without an explanation is read as an empty one; with no readings and no
        // meaning, readyExplanationState makes it Failed.
        return readyExplanationState(update.explanation.value_or(protocol::Explanation{}));
    case protocol::ExplanationPhase::NotAWord:
        return explanation_slot::NotAWord{};
    case protocol::ExplanationPhase::Failed:
        break;
    }
    // Passes on the update's problem, unlike the Failed that a Ready update with nothing to show
    // ends in.
    return explanation_slot::Failed{update.problem};
}

ContextPreviewSlot contextPreviewSlot(const protocol::ContextPreviewUpdate& update) {
    switch (update.phase) {
    case protocol::ContextPreviewPhase::Loading:
        return context_preview::Loading{};
    case protocol::ContextPreviewPhase::Ready:
        // Either meaning may be missing: an empty string stands in for it and the slot is still
        // Ready.
        return context_preview::Ready{update.sentenceMeaning.value_or(QString()),
                                      update.wordMeaning.value_or(QString())};
    case protocol::ContextPreviewPhase::Failed:
        break;
    }
    return context_preview::Failed{};
}

} // namespace

OverlayBridge::OverlayBridge(CaptureNativePlugin& plugin, CaptureLoadingController& loading,
                             OverlayFactory makeOverlay)
    : _loading(loading)
    , _lifecycle(plugin.lifecycle())
    , _ui(plugin.uiCalls())
    , _saving(plugin)
    , _makeOverlay(std::move(makeOverlay)) {}

// The overlay is the last member declared and so the first destroyed, while the saving object and
// the references its callbacks use through `self` are still there.
OverlayBridge::~OverlayBridge() = default;

// Context `this`: a step still queued when the bridge goes does nothing.
void OverlayBridge::later(std::function<void()> step) {
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void OverlayBridge::showOverlay(const QVariant& arguments, const engine::MethodReply& reply) {
    const auto message = readCallArguments<protocol::ShowOverlayMessage>(arguments, reply);
    if (!message)
        return;
    const OverlayCapture capture = overlayCapture(*message);
    const platform::AppearanceMode appearance =
        CaptureNativePlugin::appearanceFor(message->brightness);
    later([this, capture, appearance] { present(capture, appearance); });
    // Says that the message was accepted, not that the card is up: the step posted above has yet
    // to run.
    reply.success();
}

void OverlayBridge::present(const OverlayCapture& capture, platform::AppearanceMode appearance) {
    // The indicator goes first and the card is shown last, after its appearance is set, so it
    // comes up in the look that was sent with it.
    _loading.hide();
    // The lifecycle learns of the capture before the card is up, because from then on a dismissal
    // can reach reportAbandoned.
    _lifecycle.overlayPresented(capture.source, capture.defaultTargetLanguage);
    CaptureOverlayController& overlay = ensureOverlay();
    overlay.setAppearanceOverride(appearance);
    overlay.show(capture);
}

void OverlayBridge::showNothingFound() {
    // The loading indicator and the last appearance override, unless dropped, stay as they are.
    later([this] {
        _lifecycle.nothingFound();
        ensureOverlay().showNothingFound();
    });
}

void OverlayBridge::updateExplanation(const QVariant& arguments, const engine::MethodReply& reply) {
    const auto update = readCallArguments<protocol::ExplanationUpdate>(arguments, reply);
    if (!update)
        return;
    const ExplanationSlotState state = explanationState(*update);
    // The card's language when the step runs: a language switched meanwhile drops it.
    later([this, state] {
        // The pointer is tested first, as an update may come before there is a card to ask for its
        // language. A dropped update is not reported: the caller has had its success already.
        if (_overlay && protocol::isEnglishTarget(_overlay->targetLanguage()))
            _overlay->applyExplanationState(state, true);
    });
    reply.success();
}

void OverlayBridge::updateContextPreview(const QVariant& arguments,
                                         const engine::MethodReply& reply) {
    const auto update = readCallArguments<protocol::ContextPreviewUpdate>(arguments, reply);
    if (!update)
        return;
    const ContextPreviewSlot slot = contextPreviewSlot(*update);
    // The overlay drops it when its unit no longer matches the request.
    later([this, slot] {
        if (_overlay)
            _overlay->updateContextPreview(slot);
    });
    reply.success();
}

CaptureOverlayController& OverlayBridge::ensureOverlay() {
    // Later calls get the same object with its callbacks already set, so the wiring below runs
    // once.
    if (_overlay)
        return *_overlay;
    _overlay = _makeOverlay();
    // The callbacks hold a guarded pointer, which turns null when the bridge is destroyed; with a
    // plain `this`, a late callback would use a dead object.
    QPointer<OverlayBridge> self = this;
    _overlay->onSave = [self](const OverlaySaveRequest& request,
                              CaptureOverlayController::SaveCompletion completion) {
        if (self)
            self->_saving.saveFromOverlay(request, completion);
    };
    _overlay->onDismiss = [self] {
        if (self)
            self->_lifecycle.reportAbandoned();
    };
    _overlay->onRequestExplanation = [self](const QString& unit, const QString& targetLanguage,
                                            const QString& explanationLanguage) {
        // Sent without waiting for an answer: an explanation comes back as a separate
        // updateExplanation call.
        if (self)
            self->_ui.send(
                protocol::ui_method::kOnOverlayExplainRequest,
                protocol::OverlayExplainRequest{unit, targetLanguage, explanationLanguage}.toMap());
    };
    _overlay->onRequestContextPreview = [self](const QString& unit, const QString& context,
                                               const QString& targetLanguage,
                                               const QString& explanationLanguage) {
        if (self)
            self->_ui.send(protocol::ui_method::kOnOverlayContextPreviewRequest,
                           protocol::OverlayContextPreviewRequest{unit, context, targetLanguage,
                                                                  explanationLanguage}
                               .toMap());
    };
    return *_overlay;
}

OverlayBridge::OverlayFactory desktopOverlayFactory(CaptureNativePlugin& plugin) {
    // Both lambdas hold the plug-in by reference, so it must outlive the factory and the overlay
    // made from it.
    return [&plugin] {
        return makeDesktopOverlayController(plugin.appearance(), [&plugin] {
            // Loaded on each call and not once at creation: the overlay is kept, and a stored text
            // would go stale when the shortcut changes.
            return TarveloShortcutPreferences::loadShortcut(plugin.defaults(),
                                                            TarveloShortcutAction::Capture)
                .display;
        });
    };
}

} // namespace tarvelo::host
