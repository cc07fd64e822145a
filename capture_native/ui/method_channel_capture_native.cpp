#include "capture_native/ui/method_channel_capture_native.h"

#include "capture_native/ui/channel_map_reader.h"
#include "capture_native/ui/platform_call_error.h"

namespace tarvelo::capture_native {
namespace {

const QString kDailyReminderTitle = QStringLiteral("Time to review");
const QString kDailyReminderBody =
    QStringLiteral("A few of your words are ready for a quick review.");
const QString kConfirmationTitle = QStringLiteral("Reminders on");

[[noreturn]] void badAnswer(const QString& method, const char* expected) {
    throw ChannelParseError(QStringLiteral("%1 answered something other than %2")
                                .arg(method, QLatin1String(expected))
                                .toStdString());
}

bool isNull(const QVariant& value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

QVariantMap requireMap(const engine::MethodCall& call) {
    if (call.arguments.typeId() != QMetaType::QVariantMap)
        throw ChannelParseError((call.method + QStringLiteral(" needs a map")).toStdString());
    return call.arguments.toMap();
}

} // namespace

MethodChannelCaptureNative::MethodChannelCaptureNative(engine::BinaryMessenger& messenger)
    : _messenger(messenger)
    , _methods(QStringLiteral("capture_native"), messenger) {
    _methods.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) {
            handleNativeCall(call, reply);
        });
}

QCoro::Task<QVariant> MethodChannelCaptureNative::call(QString method, QVariant arguments) {
    const engine::MethodResult result = co_await _methods.invokeMethod(method, arguments);
    if (result.isError())
        throw PlatformCallError(result.error().code, result.error().message);
    if (result.isNotImplemented()) {
        throw PlatformCallError(
            QStringLiteral("not_implemented"),
            QStringLiteral("No implementation found for method %1 on channel capture_native")
                .arg(method));
    }
    co_return result.value();
}

QCoro::Task<void> MethodChannelCaptureNative::callForNothing(QString method, QVariant arguments) {
    co_await call(std::move(method), std::move(arguments));
}

QCoro::Task<bool> MethodChannelCaptureNative::callForBool(QString method) {
    const QVariant answer = co_await call(method);
    if (isNull(answer))
        co_return false;
    if (answer.typeId() != QMetaType::Bool)
        badAnswer(method, "a boolean");
    co_return answer.toBool();
}

QCoro::Task<void> MethodChannelCaptureNative::showOverlay(QVariantMap map) {
    return callForNothing(QStringLiteral("showOverlay"), map);
}

QCoro::Task<void> MethodChannelCaptureNative::updateExplanation(QVariantMap map) {
    return callForNothing(QStringLiteral("updateExplanation"), map);
}

QCoro::Task<void> MethodChannelCaptureNative::updateContextPreview(QVariantMap map) {
    return callForNothing(QStringLiteral("updateContextPreview"), map);
}

QCoro::Task<QList<QVariantMap>> MethodChannelCaptureNative::journalEntries(qint64 afterSeq,
                                                                           qint64 limit) {
    const QString method = QStringLiteral("journalEntries");
    QVariantMap arguments;
    arguments.insert(QStringLiteral("afterSeq"), afterSeq);
    arguments.insert(QStringLiteral("limit"), limit);
    const QVariant answer = co_await call(method, arguments);
    QList<QVariantMap> entries;
    if (isNull(answer))
        co_return entries;
    if (answer.typeId() != QMetaType::QVariantList)
        badAnswer(method, "a list");
    for (const QVariant& element : answer.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            badAnswer(method, "a list of maps");
        entries.append(element.toMap());
    }
    co_return entries;
}

QCoro::Task<QString> MethodChannelCaptureNative::installId() {
    const QString method = QStringLiteral("installId");
    const QVariant answer = co_await call(method);
    if (isNull(answer))
        co_return QString();
    if (answer.typeId() != QMetaType::QString)
        badAnswer(method, "text");
    co_return answer.toString();
}

QCoro::Task<bool> MethodChannelCaptureNative::onboardingComplete() {
    return callForBool(QStringLiteral("onboardingComplete"));
}

QCoro::Task<void> MethodChannelCaptureNative::completeOnboarding() {
    return callForNothing(QStringLiteral("completeOnboarding"));
}

QCoro::Task<bool> MethodChannelCaptureNative::hasScreenRecordingPermission() {
    return callForBool(QStringLiteral("hasScreenRecordingPermission"));
}

QCoro::Task<bool> MethodChannelCaptureNative::requestScreenRecordingPermission() {
    return callForBool(QStringLiteral("requestScreenRecordingPermission"));
}

QCoro::Task<void> MethodChannelCaptureNative::openScreenRecordingSettings() {
    return callForNothing(QStringLiteral("openScreenRecordingSettings"));
}

QCoro::Task<void> MethodChannelCaptureNative::hideWindow() {
    return callForNothing(QStringLiteral("hideWindow"));
}

QCoro::Task<void> MethodChannelCaptureNative::requestOnboarding() {
    return callForNothing(QStringLiteral("requestOnboarding"));
}

QCoro::Task<QList<TarveloShortcut>> MethodChannelCaptureNative::shortcuts() {
    const QString method = QStringLiteral("getShortcuts");
    const QVariant answer = co_await call(method);
    QList<TarveloShortcut> shortcuts;
    if (isNull(answer))
        co_return shortcuts;
    if (answer.typeId() != QMetaType::QVariantList)
        badAnswer(method, "a list");
    for (const QVariant& element : answer.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            badAnswer(method, "a list of maps");
        shortcuts.append(TarveloShortcut::fromMap(element.toMap()));
    }
    co_return shortcuts;
}

QCoro::Task<TarveloShortcut> MethodChannelCaptureNative::setShortcut(QString action, QString key,
                                                                     QStringList modifiers) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("action"), action);
    arguments.insert(QStringLiteral("key"), key);
    arguments.insert(QStringLiteral("modifiers"), QVariant(modifiers).toList());
    const QVariant answer = co_await call(QStringLiteral("setShortcut"), arguments);
    if (answer.typeId() != QMetaType::QVariantMap)
        throw ChannelParseError("setShortcut returned no shortcut");
    co_return TarveloShortcut::fromMap(answer.toMap());
}

QCoro::Task<void> MethodChannelCaptureNative::setAppearanceMode(QString mode) {
    return callForNothing(QStringLiteral("setAppearanceMode"),
                          QVariantMap{{QStringLiteral("mode"), mode}});
}

QCoro::Task<void> MethodChannelCaptureNative::setLearningLanguage(QString language) {
    return callForNothing(QStringLiteral("setLearningLanguage"),
                          QVariantMap{{QStringLiteral("language"), language}});
}

QCoro::Task<std::optional<SavedExport>>
MethodChannelCaptureNative::saveExportFile(QString suggestedName, QByteArray bytes) {
    const QString method = QStringLiteral("saveExportFile");
    QVariantMap arguments;
    arguments.insert(QStringLiteral("suggestedName"), suggestedName);
    arguments.insert(QStringLiteral("bytes"), bytes);
    const QVariant answer = co_await call(method, arguments);
    if (isNull(answer))
        co_return std::nullopt;
    if (answer.typeId() != QMetaType::QVariantMap)
        badAnswer(method, "a saved file");
    const QVariantMap map = answer.toMap();
    const ChannelMapReader saved(map, "saved export");
    co_return SavedExport{saved.requiredText(QStringLiteral("path")),
                          saved.optionalBool(QStringLiteral("revealed")).value_or(false)};
}

QCoro::Task<bool> MethodChannelCaptureNative::requestNotificationPermission() {
    return callForBool(QStringLiteral("requestNotificationPermission"));
}

QCoro::Task<void> MethodChannelCaptureNative::scheduleDailyReminder(int hour, int minute) {
    return callForNothing(QStringLiteral("scheduleDailyReminder"),
                          QVariantMap{{QStringLiteral("hour"), hour},
                                      {QStringLiteral("minute"), minute},
                                      {QStringLiteral("title"), kDailyReminderTitle},
                                      {QStringLiteral("body"), kDailyReminderBody}});
}

QCoro::Task<void> MethodChannelCaptureNative::showImmediateNotification(QString body) {
    return callForNothing(
        QStringLiteral("showImmediateNotification"),
        QVariantMap{{QStringLiteral("title"), kConfirmationTitle}, {QStringLiteral("body"), body}});
}

QCoro::Task<void> MethodChannelCaptureNative::cancelReminder() {
    return callForNothing(QStringLiteral("cancelReminder"));
}

SnapshotStream& MethodChannelCaptureNative::snapshots() {
    if (!_snapshots)
        _snapshots = std::make_unique<SnapshotStream>(_messenger);
    return *_snapshots;
}

void MethodChannelCaptureNative::handleNativeCall(const engine::MethodCall& call,
                                                  const engine::MethodReply& reply) {
    const QString& method = call.method;
    try {
        if (method == QLatin1String("onCaptureSaved")) {
            Q_EMIT captureSaved(SavedRef::fromMap(requireMap(call)));
        } else if (method == QLatin1String("onCaptureLifecycle")) {
            const QVariantMap map = call.arguments.toMap();
            if (call.arguments.typeId() == QMetaType::QVariantMap &&
                map.value(QStringLiteral("phase")).typeId() == QMetaType::QString) {
                Q_EMIT captureLifecycle(CaptureLifecycleEvent::fromMap(map));
            }
        } else if (method == QLatin1String("showOnboarding")) {
            Q_EMIT showOnboardingRequested();
        } else if (method == QLatin1String("showSurface")) {
            if (call.arguments.typeId() == QMetaType::QString &&
                !call.arguments.toString().isEmpty())
                Q_EMIT showSurfaceRequested(call.arguments.toString());
        } else if (method == QLatin1String("onOverlayExplainRequest")) {
            if (call.arguments.typeId() == QMetaType::QVariantMap)
                Q_EMIT overlayExplainRequested(
                    OverlayExplainRequest::fromMap(call.arguments.toMap()));
        } else if (method == QLatin1String("onOverlayContextPreviewRequest")) {
            if (call.arguments.typeId() == QMetaType::QVariantMap) {
                Q_EMIT overlayContextPreviewRequested(
                    OverlayContextPreviewRequest::fromMap(call.arguments.toMap()));
            }
        }
        reply.success();
    } catch (const ChannelParseError& e) {
        reply.error(QStringLiteral("error"), QString::fromStdString(e.what()));
    }
}

} // namespace tarvelo::capture_native
