#pragma once

#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/tests/fake_host.h"
#include "engine/in_process_messenger.h"
#include "tarvelo/src/metrics/metrics_recorder.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/qstring_printer.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tarvelo::metrics::testing {

using fake_backend::Json;

// A recorder over a real store file, the fake backend on 127.0.0.1 and the plug-in client
// on engine channels, whose fake host end sends the lifecycle reports.
class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() {
        std::tie(hostEnd, moduleEnd) = engine::InProcessMessenger::createPair();
        host = std::make_shared<capture_native::testing::FakeHost>(*hostEnd);
        platform = std::make_unique<capture_native::MethodChannelCaptureNative>(*moduleEnd);
        api = tarvelo::testing::backendClientFor(server.baseUrl());
        store = local_store::LocalStore::open(storePath());
        recorder = makeRecorder(QStringLiteral("1.4.0"));
    }
    ~RecorderTest() override { recorder.reset(); }

    QString storePath() const { return folder.filePath(QStringLiteral("local-store.db")); }

    std::unique_ptr<MetricsRecorder> makeRecorder(std::optional<QString> appVersion) {
        return std::make_unique<MetricsRecorder>(*api, std::move(appVersion),
                                                 QStringLiteral("INSTALL-1"), *platform, store,
                                                 [this] { return now; });
    }

    // The host reports one lifecycle phase over the channel.
    void report(const QVariantMap& map) {
        ASSERT_TRUE(
            tarvelo::testing::awaitTask(host->callModule(QStringLiteral("onCaptureLifecycle"), map))
                .has_value());
    }

    // Buffers events as an earlier run would have left them.
    void fill(int count) {
        for (int i = 0; i < count; ++i)
            bufferRaw(QString::fromStdString(Json{{"eventType", "capture_empty"},
                                                  {"clientTs", i},
                                                  {"metadata", {{"selToPanelMs", i}}}}
                                                 .dump()));
    }
    void bufferRaw(const QString& payload) { store.enqueueMetric(payload, now); }

    // The batches the backend accepted, and their events as "type row metadata" lines.
    std::vector<Json> acceptedBatches() {
        return server.withState([](fake_backend::BackendState& s) { return s.metricBatches(); });
    }
    QStringList uploadedEvents() {
        QStringList lines;
        for (const Json& batch : acceptedBatches())
            for (const Json& event : batch["events"])
                lines << QString::fromStdString(event["eventType"].get<std::string>() + " " +
                                                event.value("clientRowId", std::string("-")) + " " +
                                                event["metadata"].dump());
        return lines;
    }
    std::vector<std::size_t> uploadSizes() {
        std::vector<std::size_t> sizes;
        for (const auto& request : server.requestsTo("POST", "/metrics"))
            sizes.push_back(request.json()["events"].size());
        return sizes;
    }

    // Waits until every buffered row is gone, which is also when the flush has ended.
    bool bufferEmptied() {
        return tarvelo::testing::waitUntil([this] { return store.metricBufferCount() == 0; });
    }
    // Runs the event loop for `ms`, for answers nobody can wait on.
    static void runFor(int ms) {
        QDeadlineTimer timer(ms);
        while (!timer.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    qint64 now = 1700000000123;
    QTemporaryDir folder;
    fake_backend::FakeBackend server;
    std::unique_ptr<engine::InProcessMessenger> hostEnd;
    std::unique_ptr<engine::InProcessMessenger> moduleEnd;
    std::shared_ptr<capture_native::testing::FakeHost> host;
    std::unique_ptr<capture_native::MethodChannelCaptureNative> platform;
    std::unique_ptr<api::TarveloApi> api;
    local_store::LocalStore store;
    std::unique_ptr<MetricsRecorder> recorder;
};

} // namespace tarvelo::metrics::testing
