/*
 * Stands in for the host side of the "capture_native" method channel and its snapshot stream. A
 * call is logged first, then answered from the answers table, where a test puts a fixed value, an
 * error or its own function. The snapshot side works once openSnapshotStream() has been called:
 * onListen() stores the sink that sendSnapshot() writes to and onCancel() clears it. Tests compare
 * the calls and streamLog lists, so the text made by render() is part of what they expect.
 */
#pragma once

#include "engine/event_channel.h"
#include "engine/in_process_messenger.h"
#include "engine/message_codec.h"
#include "engine/method_channel.h"

#include <QJsonDocument>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tarvelo::capture_native::testing {

// A host end on real engine channels: records every call from the module as one line
// ("showOverlay {...}") and answers from a table; can call into the module and push
// snapshots to whoever listens.
class FakeHost : public engine::StreamHandler {
public:
    using Answer = std::function<void(const engine::MethodCall&, const engine::MethodReply&)>;

    explicit FakeHost(engine::BinaryMessenger& hostEnd)
        : _methods(QStringLiteral("capture_native"), hostEnd)
        , _snapshots(QStringLiteral("capture_native/snapshots"), hostEnd) {
        _methods.setMethodCallHandler(
            [this](const engine::MethodCall& call, engine::MethodReply reply) {
                // Logged before the answer is looked up, so calls that fail are recorded too.
                calls << call.method + QLatin1Char(' ') + render(call.arguments);
                const auto answer = answers.find(call.method);
                // A method without an entry succeeds with no value, which lets a test set up just
                // the answers it cares about.
                if (answer == answers.end())
                    reply.success();
                else
                    answer->second(call, reply);
            });
    }

    void answerWith(const QString& method, const QVariant& value) {
        // Replaces an earlier answer for the same method, so a test can change it between calls.
        answers[method] = [value](const engine::MethodCall&, const engine::MethodReply& reply) {
            reply.success(value);
        };
    }
    void failWith(const QString& method, const QString& code, const QString& message) {
        answers[method] = [code, message](const engine::MethodCall&,
                                          const engine::MethodReply& reply) {
            reply.error(code, message);
        };
    }

    // Answers journalEntries from `journal` as the host reads its journal: the entries after
    // afterSeq, at most limit of them. `journal` outlives every call.
    void serveJournal(const QVariantList& journal) {
        answers[QStringLiteral("journalEntries")] = [&journal](const engine::MethodCall& call,
                                                               const engine::MethodReply& reply) {
            const QVariantMap arguments = call.arguments.toMap();
            const qint64 after = arguments.value(QStringLiteral("afterSeq")).toLongLong();
            const qint64 limit = arguments.value(QStringLiteral("limit")).toLongLong();
            QVariantList answer;
            // Keeps the journal's order. With seq 1 to 5, afterSeq 2 and limit 2 the answer is
            // entries 3 and 4; a limit of 0 gives an empty list.
            for (const QVariant& entry : journal)
                if (entry.toMap().value(QStringLiteral("seq")).toLongLong() > after &&
                    answer.size() < limit)
                    answer.append(entry);
            reply.success(answer);
        };
    }

    QCoro::Task<engine::MethodResult> callModule(const QString& method,
                                                 const QVariant& arguments = {}) {
        return _methods.invokeMethod(method, arguments);
    }

    void openSnapshotStream(std::shared_ptr<FakeHost> self) {
        _snapshots.setStreamHandler(std::move(self));
    }
    void sendSnapshot(const QVariant& snapshot) {
        // A snapshot sent while nobody listens is dropped, not queued.
        if (sink)
            sink->success(snapshot);
    }

    std::optional<engine::PlatformError> onListen(const QVariant&, engine::EventSink s) override {
        streamLog << QStringLiteral("listen");
        sink = s;
        return std::nullopt;
    }
    std::optional<engine::PlatformError> onCancel(const QVariant&) override {
        streamLog << QStringLiteral("cancel");
        sink.reset();
        return std::nullopt;
    }

    // Compact JSON with sorted keys; byte arrays as their size, doubles marked with a ".".
    static QString render(const QVariant& value) {
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
        // Fixed to two decimals so that a double differs from an integer in the log: 1.0 gives
        // 1.00, the integer 1 gives 1.
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'f', 2);
        if (value.typeId() == QMetaType::QVariantMap) {
            QStringList parts;
            // QVariantMap iterates in key order, so the text does not depend on the order of
            // insertion.
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                parts << it.key() + QLatin1Char(':') + render(it.value());
            return QLatin1Char('{') + parts.join(u',') + QLatin1Char('}');
        }
        if (value.typeId() == QMetaType::QVariantList) {
            QStringList parts;
            for (const QVariant& item : value.toList())
                parts << render(item);
            return QLatin1Char('[') + parts.join(u',') + QLatin1Char(']');
        }
        if (!value.isValid())
            return QStringLiteral("null");
        if (value.typeId() == QMetaType::QString)
            return QLatin1Char('"') + value.toString() + QLatin1Char('"');
        // Booleans and integers end here, as true or 41.
        return value.toString();
    }

    QStringList calls;
    QStringList streamLog;
    std::map<QString, Answer> answers;
    std::optional<engine::EventSink> sink;

private:
    // Declared last, so they are destroyed before the log and answers that the call handler uses.
    engine::MethodChannel _methods;
    engine::EventChannel _snapshots;
};

} // namespace tarvelo::capture_native::testing
