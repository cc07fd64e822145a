/*
 * Two save requests, one from the channel and one from the overlay, pass the same source and word
 * checks on the main thread and then meet in one helper that appends to the journal on its queue.
 * The journal's answer is a map in which a string under "error" means failure, and it comes back
 * as a queued call on the plug-in object. The channel path replies with the raw reason; the
 * overlay path logs the reason and hands the person a sentence. Only the overlay path goes on to
 * the lifecycle and the UI module.
 */
#include "capture_native/host/plugin/host_capture_saving.h"

#include "capture_native/host/capture/journal/capture_journal.h"
#include "capture_native/host/capture/text/unit_range.h"
#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/plugin/call_arguments.h"
#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/protocol/capture_saving_messages.h"
#include "capture_native/protocol/channel_names.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

namespace tarvelo::host {

namespace protocol = capture_native::protocol;

namespace {

// The match is exact and minds case, so "OCR" is refused.
bool isCaptureSource(const QString& source) {
    static const QSet<QString> captureSources{QStringLiteral("ocr"), QStringLiteral("clipboard"),
                                              QStringLiteral("selection")};
    return captureSources.contains(source);
}

QString unknownSource(const QString& source) {
    return QStringLiteral("unknown source '") + source + QLatin1Char('\'');
}

// Doubles as saveCapture's error message and as the value hintFor compares with, so both must use
// this constant and not a copy of its words.
const QString kNoWordContent = QStringLiteral("surfaceUnit has no word content");

// The overlay's hint for a save that failed: a sentence for the person; the reason goes to
// the log.
QString hintFor(const QString& reason) {
    // Reasons are matched by their whole text; one not listed here, such as an unknown source,
    // gets the general hint at the end.
    if (reason == kNoWordContent)
        return QStringLiteral("There’s no word here to save.");
    if (reason == QLatin1String("writeFailed"))
        return QStringLiteral("Couldn’t save — the disk may be full or read-only.");
    return QStringLiteral("Couldn’t save — try again");
}

std::optional<QString> journalError(const QVariantMap& result) {
    // A missing key gives an invalid QVariant, whose type is not QString, so a result without
    // "error" comes out as nullopt.
    const QVariant error = result.value(QStringLiteral("error"));
    if (error.typeId() == QMetaType::QString)
        return error.toString();
    return std::nullopt;
}

} // namespace

HostCaptureSaving::HostCaptureSaving(CaptureNativePlugin& plugin)
    : _plugin(plugin)
    , _journal(plugin.journal())
    , _lifecycle(plugin.lifecycle())
    , _ui(plugin.uiCalls()) {}

void HostCaptureSaving::saveCapture(const QVariant& arguments, const engine::MethodReply& reply) {
    const auto request = readCallArguments<protocol::SaveCaptureRequest>(arguments, reply);
    if (!request)
        return;
    // Holds `reply` by reference, which is enough because it runs only before saveCapture returns;
    // the journal's answer comes later and copies the reply.
    const auto badArgs = [&reply](const QString& message) {
        reply.error(protocol::error_code::kBadArgs, message);
    };
    if (!isCaptureSource(request->source))
        return badArgs(unknownSource(request->source));
    if (!hasWordContent(request->surfaceUnit))
        return badArgs(kNoWordContent);
    const std::optional<qint64> spanStart = request->spanStart;
    const std::optional<qint64> spanEnd = request->spanEnd;
    // Both ends or neither: the first test refuses a lone end, so the second may read both. 3..3
    // passes as an empty span; 5..3 and -1..2 are refused.
    if (spanStart.has_value() != spanEnd.has_value() ||
        (spanStart && (*spanStart < 0 || *spanEnd < *spanStart)))
        return badArgs(QStringLiteral("invalid span"));
    // Read before queueing, so a wait in the journal's queue does not shift the time of a request
    // that names none.
    const qint64 capturedAt = request->capturedAt.value_or(QDateTime::currentMSecsSinceEpoch());

    // The append runs after this call may have returned, so it owns copies of the message and of
    // the values worked out above.
    appendThenOnMainThread(
        [=, this, request = *request] {
            return _journal.append(request.surfaceUnit, request.targetLanguage, request.source,
                                   capturedAt, request.contextText, request.contextLanguage,
                                   spanStart, spanEnd);
        },
        [reply](const QVariantMap& result) {
            if (const std::optional<QString> error = journalError(result))
                return reply.error(protocol::error_code::kSaveFailed, *error);
            reply.success(result);
        });
}

void HostCaptureSaving::saveFromOverlay(
    const OverlaySaveRequest& request, const CaptureOverlayController::SaveCompletion& completion) {
    // Without a range the entry is still written, only with no span.
    const auto span = rangeOfUnitInContext(request.unit, request.context);
    // Copies `completion`, since it may also run on the later turn that brings the journal's
    // answer.
    const auto fail = [completion](const QString& reason) {
        qWarning().noquote() << "Tarvelo: a capture from the overlay was not saved:" << reason;
        completion(false, hintFor(reason));
    };
    if (!isCaptureSource(request.source))
        return fail(unknownSource(request.source));
    if (!hasWordContent(request.unit))
        return fail(kNoWordContent);
    const qint64 capturedAt = QDateTime::currentMSecsSinceEpoch();
    appendThenOnMainThread(
        [=, this] {
            // The target language is passed a second time as the context's language, where
            // saveCapture passes the request's own contextLanguage.
            return _journal.append(request.unit, request.targetLanguage, request.source, capturedAt,
                                   request.context, request.targetLanguage,
                                   span ? std::optional(span->first) : std::nullopt,
                                   span ? std::optional(span->second) : std::nullopt);
        },
        [this, request, completion, fail](const QVariantMap& result) {
            if (const std::optional<QString> error = journalError(result))
                return fail(*error);
            // The journal answers a SavedCapture's map whenever it names no error.
            const protocol::SavedCapture saved = protocol::SavedCapture::fromMap(result);
            // Only a result without an error gets here; a failed save leaves the lifecycle and the
            // UI module untouched.
            _lifecycle.reportCompleted(saved, request.unit, request.context, request.targetLanguage,
                                       request.source);
            _ui.send(protocol::ui_method::kOnCaptureSaved, saved.toMap());
            completion(true, std::nullopt);
        });
}

void HostCaptureSaving::appendThenOnMainThread(std::function<QVariantMap()> append,
                                               std::function<void(const QVariantMap&)> answer) {
    // The plug-in's QObject part outlives its journal, so a line still being written at
    // destruction posts to a live object, whose death then drops the answer.
    QObject* plugin = &_plugin;
    // `append` runs while the inner lambda's capture is initialised, so still on the queue; only
    // its finished result crosses to the main thread.
    _journal.queue().post([plugin, append = std::move(append), answer = std::move(answer)] {
        QMetaObject::invokeMethod(
            plugin, [answer, result = append()] { answer(result); }, Qt::QueuedConnection);
    });
}

} // namespace tarvelo::host
