/*
 * Carries the platform operations over a method channel and turns the host's calls into signals.
 * An outgoing operation builds its arguments, goes through call(), which converts error replies
 * into exceptions, and then has the type of the answer checked before it is converted. Incoming
 * calls reach handleNativeCall(), which picks a signal by method name and replies when the emit
 * has returned. The two directions share the channel object but no other state.
 */
#include "capture_native/ui/method_channel_capture_native.h"

#include "capture_native/protocol/appearance_mode.h"
#include "capture_native/protocol/capture_saving_messages.h"
#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/channel_names.h"
#include "capture_native/protocol/error_codes.h"
#include "capture_native/protocol/journal_page_request.h"
#include "capture_native/protocol/learning_language_request.h"
#include "capture_native/protocol/reminder_requests.h"
#include "capture_native/ui/platform_call_error.h"

namespace tarvelo::capture_native {

using protocol::ChannelParseError;

namespace {

// The reminder wording is fixed on this side and travels with each request, so callers supply only
// the time.
const QString kDailyReminderTitle = QStringLiteral("Time to review");
const QString kDailyReminderBody =
    QStringLiteral("A few of your words are ready for a quick review.");
const QString kConfirmationTitle = QStringLiteral("Reminders on");

// Marked noreturn because callers convert the answer straight after the check. A method "m" with
// expected "text" gives "m answered something other than text".
[[noreturn]] void badAnswer(const QString& method, const char* expected) {
    throw ChannelParseError(QStringLiteral("%1 answered something other than %2")
                                .arg(method, QLatin1String(expected))
                                .toStdString());
}

// An empty answer can be an invalid variant or one holding nullptr; both have to be tested, since
// a variant holding nullptr is still valid.
bool isNull(const QVariant& value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// The type is tested first because toMap() gives an empty map for a value it cannot convert, which
// would hide a wrong argument. A call without arguments throws as well.
QVariantMap requireMap(const engine::MethodCall& call) {
    if (call.arguments.typeId() != QMetaType::QVariantMap)
        throw ChannelParseError((call.method + QStringLiteral(" needs a map")).toStdString());
    return call.arguments.toMap();
}

} // namespace

MethodChannelCaptureNative::MethodChannelCaptureNative(engine::BinaryMessenger& messenger)
    : _messenger(messenger)
    , _methods(protocol::kMethodChannel, messenger) {
    // The handler captures this object, so host calls may be delivered only while it is alive.
    _methods.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) {
            handleNativeCall(call, reply);
        });
}

// Parameters are taken by value so the coroutine frame owns them across the suspension; the method
// name is needed again afterwards for the error text.
QCoro::Task<QVariant> MethodChannelCaptureNative::call(QString method, QVariant arguments) {
    const engine::MethodResult result = co_await _methods.invokeMethod(method, arguments);
    // Both failure kinds are ruled out before value() is read. They surface as the same exception
    // type, told apart by code: the host's own, or kNotImplemented.
    if (result.isError())
        throw PlatformCallError(result.error().code, result.error().message);
    if (result.isNotImplemented()) {
        throw PlatformCallError(
            protocol::error_code::kNotImplemented,
            QStringLiteral("No implementation found for method %1 on channel %2")
                .arg(method, protocol::kMethodChannel));
    }
    co_return result.value();
}

// The answer is dropped without a look at its type, but the await is still needed so that a failed
// call fails this task too.
QCoro::Task<void> MethodChannelCaptureNative::callForNothing(QString method, QVariant arguments) {
    co_await call(std::move(method), std::move(arguments));
}

QCoro::Task<bool> MethodChannelCaptureNative::callForBool(QString method) {
    const QVariant answer = co_await call(method);
    // An empty answer counts as "no"; a value of another type is an error. The number 1 is
    // therefore refused, where toBool() alone would have read it as true.
    if (isNull(answer))
        co_return false;
    if (answer.typeId() != QMetaType::Bool)
        badAnswer(method, "a boolean");
    co_return answer.toBool();
}

// Not a coroutine itself: it returns the helper's task, whose frame already holds its own copy of
// the map.
QCoro::Task<void> MethodChannelCaptureNative::showOverlay(QVariantMap map) {
    return callForNothing(protocol::host_method::kShowOverlay, map);
}

QCoro::Task<void> MethodChannelCaptureNative::updateExplanation(QVariantMap map) {
    return callForNothing(protocol::host_method::kUpdateExplanation, map);
}

QCoro::Task<void> MethodChannelCaptureNative::updateContextPreview(QVariantMap map) {
    return callForNothing(protocol::host_method::kUpdateContextPreview, map);
}

QCoro::Task<QList<QVariantMap>> MethodChannelCaptureNative::journalEntries(qint64 afterSeq,
                                                                           qint64 limit) {
    const QString method = protocol::host_method::kJournalEntries;
    // Built before the co_await: GCC mishandles temporaries inside one.
    const QVariantMap arguments = protocol::JournalPageRequest{afterSeq, limit}.toMap();
    const QVariant answer = co_await call(method, arguments);
    QList<QVariantMap> entries;
    // No answer means no entries, so the caller gets an empty page and no exception.
    if (isNull(answer))
        co_return entries;
    if (answer.typeId() != QMetaType::QVariantList)
        badAnswer(method, "a list");
    for (const QVariant& element : answer.toList()) {
        // The check runs per element, so a bad third element discards the two already collected
        // when it throws.
        if (element.typeId() != QMetaType::QVariantMap)
            badAnswer(method, "a list of maps");
        entries.append(element.toMap());
    }
    co_return entries;
}

QCoro::Task<QString> MethodChannelCaptureNative::installId() {
    const QString method = protocol::host_method::kInstallId;
    const QVariant answer = co_await call(method);
    // An empty answer becomes an empty string here, unlike in backendBaseUrl(), where a caller
    // cannot go on without a value.
    if (isNull(answer))
        co_return QString();
    if (answer.typeId() != QMetaType::QString)
        badAnswer(method, "text");
    co_return answer.toString();
}

QCoro::Task<QString> MethodChannelCaptureNative::backendBaseUrl() {
    const QString method = protocol::host_method::kBackendBaseUrl;
    const QVariant answer = co_await call(method);
    // There is no separate null case: an empty answer has a different type and fails the first
    // test, and empty text fails the second.
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        badAnswer(method, "a URL");
    co_return answer.toString();
}

QCoro::Task<bool> MethodChannelCaptureNative::onboardingComplete() {
    return callForBool(protocol::host_method::kOnboardingComplete);
}

QCoro::Task<void> MethodChannelCaptureNative::completeOnboarding() {
    return callForNothing(protocol::host_method::kCompleteOnboarding);
}

QCoro::Task<bool> MethodChannelCaptureNative::hasScreenRecordingPermission() {
    return callForBool(protocol::host_method::kHasScreenRecordingPermission);
}

QCoro::Task<bool> MethodChannelCaptureNative::requestScreenRecordingPermission() {
    return callForBool(protocol::host_method::kRequestScreenRecordingPermission);
}

QCoro::Task<void> MethodChannelCaptureNative::openScreenRecordingSettings() {
    return callForNothing(protocol::host_method::kOpenScreenRecordingSettings);
}

QCoro::Task<void> MethodChannelCaptureNative::hideWindow() {
    return callForNothing(protocol::host_method::kHideWindow);
}

QCoro::Task<void> MethodChannelCaptureNative::requestOnboarding() {
    return callForNothing(protocol::host_method::kRequestOnboarding);
}

QCoro::Task<QList<TarveloShortcut>> MethodChannelCaptureNative::shortcuts() {
    const QString method = protocol::host_method::kGetShortcuts;
    const QVariant answer = co_await call(method);
    QList<TarveloShortcut> shortcuts;
    if (isNull(answer))
        co_return shortcuts;
    if (answer.typeId() != QMetaType::QVariantList)
        badAnswer(method, "a list");
    for (const QVariant& element : answer.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            badAnswer(method, "a list of maps");
        // Each map passes through two conversions, first to the protocol's message and then to the
        // UI's own shortcut type.
        shortcuts.append(
            TarveloShortcut::fromMessage(protocol::ShortcutMessage::fromMap(element.toMap())));
    }
    co_return shortcuts;
}

// The answer is passed on unchecked, empty or not, since shortcutRouteFromAnswer() decides what
// counts as a route.
QCoro::Task<protocol::ShortcutRoute> MethodChannelCaptureNative::shortcutRoute() {
    co_return protocol::shortcutRouteFromAnswer(
        co_await call(protocol::host_method::kShortcutRoute));
}

QCoro::Task<TarveloShortcut> MethodChannelCaptureNative::setShortcut(QString action, QString key,
                                                                     QStringList modifiers) {
    // The name is resolved before anything is sent, so an unknown action fails the task without a
    // call to the host.
    const std::optional<protocol::ShortcutAction> named = protocol::shortcutActionFromName(action);
    if (!named)
        throw ChannelParseError(
            (QStringLiteral("unknown shortcut action '") + action + QLatin1Char('\''))
                .toStdString());
    const QVariantMap arguments = protocol::SetShortcutRequest{*named, key, modifiers}.toMap();
    const QVariant answer = co_await call(protocol::host_method::kSetShortcut, arguments);
    // An empty answer is refused as well, because the result is built from the host's reply and
    // not from the requested key and modifiers.
    if (answer.typeId() != QMetaType::QVariantMap)
        throw ChannelParseError("setShortcut returned no shortcut");
    co_return TarveloShortcut::fromMessage(protocol::ShortcutMessage::fromMap(answer.toMap()));
}

QCoro::Task<void> MethodChannelCaptureNative::setAppearanceMode(QString mode) {
    // The name is converted before the helper's task exists, so an exception from that conversion
    // would leave this call directly and not through the task.
    return callForNothing(
        protocol::host_method::kSetAppearanceMode,
        protocol::AppearanceModeRequest{protocol::appearanceModeFromName(mode)}.toMap());
}

QCoro::Task<void> MethodChannelCaptureNative::setLearningLanguage(QString language) {
    return callForNothing(protocol::host_method::kSetLearningLanguage,
                          protocol::LearningLanguageRequest{language}.toMap());
}

QCoro::Task<std::optional<SavedExport>>
MethodChannelCaptureNative::saveExportFile(QString suggestedName, QByteArray bytes) {
    const QString method = protocol::host_method::kSaveExportFile;
    const QVariantMap arguments = protocol::SaveExportFileRequest{suggestedName, bytes}.toMap();
    const QVariant answer = co_await call(method, arguments);
    // An empty answer is a normal outcome here, so it is separated from a wrong type before the
    // map test.
    if (isNull(answer))
        co_return std::nullopt;
    if (answer.typeId() != QMetaType::QVariantMap)
        badAnswer(method, "a saved file");
    co_return SavedExport::fromMap(answer.toMap());
}

QCoro::Task<bool> MethodChannelCaptureNative::requestNotificationPermission() {
    return callForBool(protocol::host_method::kRequestNotificationPermission);
}

QCoro::Task<void> MethodChannelCaptureNative::scheduleDailyReminder(int hour, int minute) {
    return callForNothing(
        protocol::host_method::kScheduleDailyReminder,
        protocol::DailyReminderRequest{hour, minute, kDailyReminderTitle, kDailyReminderBody}
            .toMap());
}

QCoro::Task<void> MethodChannelCaptureNative::showImmediateNotification(QString body) {
    // The title is always the confirmation one; only the body comes from the caller.
    return callForNothing(protocol::host_method::kShowImmediateNotification,
                          protocol::ImmediateNotificationRequest{kConfirmationTitle, body}.toMap());
}

QCoro::Task<void> MethodChannelCaptureNative::cancelReminder() {
    return callForNothing(protocol::host_method::kCancelReminder);
}

SnapshotStream& MethodChannelCaptureNative::snapshots() {
    // Created on the first request and reused, so later callers share one stream object. The
    // reference stays valid as long as this platform does.
    if (!_snapshots)
        _snapshots = std::make_unique<SnapshotStream>(_messenger);
    return *_snapshots;
}

// Runs for each host call on the method channel. Unusable arguments are treated in two ways: a
// saved capture without a map is answered with an error, while the other calls that take arguments
// skip their signal when the type is wrong and still answer success.
void MethodChannelCaptureNative::handleNativeCall(const engine::MethodCall& call,
                                                  const engine::MethodReply& reply) {
    const QString& method = call.method;
    try {
        if (method == protocol::ui_method::kOnCaptureSaved) {
            Q_EMIT captureSaved(
                SavedRef(protocol::SavedCapture::fromMap(requireMap(call)).clientRowId));
        } else if (method == protocol::ui_method::kOnCaptureLifecycle) {
            // toMap() is harmless on a wrong type, as it yields an empty map. The phase is tested
            // before parsing, so a missing or non-text phase drops the event quietly; a parse
            // error in another entry still reaches the catch below.
            const QVariantMap map = call.arguments.toMap();
            if (call.arguments.typeId() == QMetaType::QVariantMap &&
                map.value(QStringLiteral("phase")).typeId() == QMetaType::QString) {
                Q_EMIT captureLifecycle(protocol::CaptureLifecycleEvent::fromMap(map));
            }
        } else if (method == protocol::ui_method::kShowOnboarding) {
            // Arguments are ignored, as the signal carries none.
            Q_EMIT showOnboardingRequested();
        } else if (method == protocol::ui_method::kShowSurface) {
            // Empty text is skipped like a wrong type, so receivers never get an empty surface
            // name.
            if (call.arguments.typeId() == QMetaType::QString &&
                !call.arguments.toString().isEmpty())
                Q_EMIT showSurfaceRequested(call.arguments.toString());
        } else if (method == protocol::ui_method::kOnOverlayExplainRequest) {
            if (call.arguments.typeId() == QMetaType::QVariantMap)
                Q_EMIT overlayExplainRequested(
                    protocol::OverlayExplainRequest::fromMap(call.arguments.toMap()));
        } else if (method == protocol::ui_method::kOnOverlayContextPreviewRequest) {
            if (call.arguments.typeId() == QMetaType::QVariantMap) {
                Q_EMIT overlayContextPreviewRequested(
                    protocol::OverlayContextPreviewRequest::fromMap(call.arguments.toMap()));
            }
        }
        // Also reached for skipped calls and for method names that match no branch. Receivers
        // connected directly have already run by now.
        reply.success();
    } catch (const ChannelParseError& e) {
        // Only parse errors become an error reply; other exceptions pass through to the code that
        // invoked the handler.
        reply.error(protocol::error_code::kUnreadable, QString::fromStdString(e.what()));
    }
}

} // namespace tarvelo::capture_native
