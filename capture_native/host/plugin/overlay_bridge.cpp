#include "capture_native/host/plugin/overlay_bridge.h"

#include "capture_native/host/capture/loading_indicator/capture_loading_controller.h"
#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/overlay_panel_surface.h"
#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/channel_arguments.h"
#include "capture_native/host/plugin/overlay_explanation_reader.h"
#include "capture_native/host/plugin/shortcut_preferences.h"

#include <QMetaObject>
#include <QPointer>

namespace tarvelo::host {
namespace {

void replyBadArgs(const engine::MethodReply& reply, const QString& message) {
    reply.error(QStringLiteral("bad_args"), message);
}

OverlayCapture overlayCapture(const ChannelArguments& args) {
    const auto text = [&args](const char* key, const QString& fallback) {
        return args.string(QLatin1String(key)).value_or(fallback);
    };
    const QString english = QStringLiteral("en");
    OverlayCapture capture;
    capture.unit = text("unit", QString()).trimmed();
    capture.context = text("context", QString());
    capture.source = text("source", QStringLiteral("ocr"));
    capture.defaultTargetLanguage = text("targetLanguage", english);
    capture.learningLanguage = text("learningLanguage", english);
    capture.defaultExplanationLanguage = text("explanationLanguage", english);
    capture.alreadySaved = args.boolean(QStringLiteral("alreadySaved")).value_or(false);
    capture.suggestedTargetLanguage = args.string(QStringLiteral("suggestedTargetLanguage"));
    capture.detectedSpanLanguage = args.string(QStringLiteral("detectedSpanLanguage"));
    capture.detectedSpanLanguageConfidence =
        args.number(QStringLiteral("detectedSpanLanguageConfidence")).value_or(0);
    return capture;
}

} // namespace

OverlayBridge::OverlayBridge(CaptureNativePlugin& plugin, CaptureLoadingController& loading,
                             OverlayFactory makeOverlay)
    : _loading(loading)
    , _lifecycle(plugin.lifecycle())
    , _ui(plugin.uiCalls())
    , _saving(plugin)
    , _makeOverlay(std::move(makeOverlay)) {
    // The override is the application's appearance when the UI module asked for the card;
    // after a change it is stale, and a card shown before the next one follows the change.
    connect(&plugin.appearance(), &platform::Appearance::changed, this, [this] {
        if (_overlay)
            _overlay->appearanceOverride = platform::AppearanceMode::System;
    });
}

OverlayBridge::~OverlayBridge() = default;

// Context `this`: a step still queued when the bridge goes does nothing.
void OverlayBridge::later(std::function<void()> step) {
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void OverlayBridge::showOverlay(const QVariant& arguments, const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    if (!args.isMap())
        return replyBadArgs(reply, QStringLiteral("showOverlay requires a map"));
    const OverlayCapture capture = overlayCapture(args);
    const platform::AppearanceMode appearance =
        CaptureNativePlugin::appearanceForMode(args.string(QStringLiteral("brightness")));
    later([this, capture, appearance] { present(capture, appearance); });
    reply.success();
}

void OverlayBridge::present(const OverlayCapture& capture, platform::AppearanceMode appearance) {
    _loading.hide();
    _lifecycle.overlayPresented(capture.source, capture.defaultTargetLanguage);
    CaptureOverlayController& overlay = ensureOverlay();
    overlay.appearanceOverride = appearance;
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
    const ChannelArguments args(arguments);
    if (!args.isMap())
        return replyBadArgs(reply, QStringLiteral("updateExplanation requires a map"));
    const QString phase = args.string(QStringLiteral("phase")).value_or(QString());
    ExplanationSlotState state;
    if (phase == QLatin1String("loading"))
        state = explanation_slot::Loading{};
    else if (phase == QLatin1String("ready"))
        state = readyExplanationState(arguments.toMap());
    else if (phase == QLatin1String("failed"))
        state =
            explanation_slot::Failed{args.string(QStringLiteral("problem")).value_or(QString())};
    else if (phase == QLatin1String("not_a_word"))
        state = explanation_slot::NotAWord{};
    else
        return replyBadArgs(reply, QStringLiteral("unknown explanation phase '") + phase +
                                       QLatin1Char('\''));
    // The card's language when the step runs: a language switched meanwhile drops it.
    later([this, state] {
        if (_overlay && isEnglishTarget(_overlay->targetLanguage()))
            _overlay->applyExplanationState(state, true);
    });
    reply.success();
}

void OverlayBridge::updateContextPreview(const QVariant& arguments,
                                         const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    if (!args.isMap())
        return replyBadArgs(reply, QStringLiteral("updateContextPreview requires a map"));
    const QString phase = args.string(QStringLiteral("phase")).value_or(QString());
    ContextPreviewSlot slot;
    if (phase == QLatin1String("loading")) {
        slot = context_preview::Loading{};
    } else if (phase == QLatin1String("ready")) {
        const QString sentence = args.string(QStringLiteral("sentenceMeaning")).value_or(QString());
        const QString word = args.string(QStringLiteral("wordMeaning")).value_or(QString());
        if (sentence.isEmpty() || word.isEmpty())
            return replyBadArgs(
                reply,
                QStringLiteral("context-preview ready requires sentenceMeaning + wordMeaning"));
        slot = context_preview::Ready{sentence, word};
    } else if (phase == QLatin1String("failed")) {
        slot = context_preview::Failed{};
    } else {
        return replyBadArgs(reply, QStringLiteral("unknown context-preview phase '") + phase +
                                       QLatin1Char('\''));
    }
    // The overlay drops it when its unit no longer matches the request.
    later([this, slot] {
        if (_overlay)
            _overlay->updateContextPreview(slot);
    });
    reply.success();
}

CaptureOverlayController& OverlayBridge::ensureOverlay() {
    if (_overlay)
        return *_overlay;
    _overlay = _makeOverlay();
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
        if (self)
            self->_ui.send(
                QStringLiteral("onOverlayExplainRequest"),
                QVariantMap{{QStringLiteral("unit"), unit},
                            {QStringLiteral("targetLanguage"), targetLanguage},
                            {QStringLiteral("explanationLanguage"), explanationLanguage}});
    };
    _overlay->onRequestContextPreview = [self](const QString& unit, const QString& context,
                                               const QString& targetLanguage,
                                               const QString& explanationLanguage) {
        if (self)
            self->_ui.send(
                QStringLiteral("onOverlayContextPreviewRequest"),
                QVariantMap{{QStringLiteral("unit"), unit},
                            {QStringLiteral("contextText"), context},
                            {QStringLiteral("targetLanguage"), targetLanguage},
                            {QStringLiteral("explanationLanguage"), explanationLanguage}});
    };
    return *_overlay;
}

OverlayBridge::OverlayFactory desktopOverlayFactory(CaptureNativePlugin& plugin) {
    return [&plugin] {
        return makeDesktopOverlayController(plugin.appearance(), [&plugin] {
            return TarveloShortcutPreferences::loadShortcut(plugin.defaults(),
                                                            TarveloShortcutAction::Capture)
                .display;
        });
    };
}

} // namespace tarvelo::host
