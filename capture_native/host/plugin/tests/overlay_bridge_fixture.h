#pragma once

#include "capture_native/host/overlay/tests/manual_scheduler.h"
#include "capture_native/host/overlay/tests/recording_view.h"
#include "capture_native/host/plugin/host_capture_run.h"
#include "capture_native/host/plugin/host_capture_saving.h"
#include "capture_native/host/plugin/overlay_bridge.h"
#include "platform/pasteboard/fake_pasteboard.h"
#include "platform/text_recognition/fake_text_recognizer.h"
#include "platform/window_capture/fake_window_system.h"
#include "plugin_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvelo::host::testing {

// The plug-in with the capture run (screen capture not permitted, so the engine is never
// called), the overlay bridge over a controller that draws on a recording view (or the
// real window, with no `view` and `scheduler`), and the
// saving; `adjust` may replace services. The UI end records every host → UI call as "method
// {json}". The uptime clock is the test's.
class OverlayBridgeFixture : public PluginFixture {
protected:
    enum class Overlay { Recording, Desktop };

    explicit OverlayBridgeFixture(
        const std::function<void(CaptureNativePlugin::Dependencies&)>& adjust = {},
        Overlay overlay = Overlay::Recording) {
        ui->setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            QString line = call.method;
            if (call.arguments.typeId() == QMetaType::QVariantMap)
                line += QLatin1Char(' ') +
                        QString::fromUtf8(
                            QJsonDocument(QJsonObject::fromVariantMap(call.arguments.toMap()))
                                .toJson(QJsonDocument::Compact));
            uiCalls << line;
            reply.success();
        });
        start([this, &adjust](CaptureNativePlugin::Dependencies& services) {
            services.uptimeNanos = [this] { return uptime; };
            if (adjust)
                adjust(services);
        });
        auto run = std::make_unique<HostCaptureRun>(
            *plugin,
            HostCaptureRun::Dependencies{
                std::make_unique<CaptureEngine>(std::make_shared<platform::FakeWindowSystem>(),
                                                std::make_shared<platform::FakeTextRecognizer>()),
                std::make_unique<platform::FakePasteboard>(), std::chrono::steady_clock::now});
        captureRun = run.get();
        plugin->setCaptureRun(std::move(run));
        OverlayBridge::OverlayFactory recordingOverlay = [this] {
            auto controller = std::make_unique<CaptureOverlayController>(
                [this](CaptureOverlayController&) {
                    auto recording = std::make_unique<tarvelo::testing::RecordingView>();
                    view = recording.get();
                    return recording;
                },
                std::unique_ptr<OverlayScheduler>(scheduler =
                                                      new tarvelo::testing::ManualScheduler),
                [] { return QStringLiteral("Alt+E"); });
            return controller;
        };
        auto bridgeOwned = std::make_unique<OverlayBridge>(
            *plugin, captureRun->loading(),
            overlay == Overlay::Desktop ? desktopOverlayFactory(*plugin) : recordingOverlay);
        bridge = bridgeOwned.get();
        plugin->setOverlay(std::move(bridgeOwned));
        plugin->setCaptureSaving(std::make_unique<HostCaptureSaving>(*plugin));
    }

    // Calls over the channel, expects a nil answer and lets the queued effect run.
    void callNil(const QString& method, const QVariant& arguments = {}) {
        const engine::MethodResult result = call(method, arguments);
        EXPECT_TRUE(result.isSuccess()) << method.toStdString();
        EXPECT_FALSE(result.value().isValid()) << method.toStdString();
        tarvelo::testing::drainEvents();
    }

    // The host → UI calls since the last take, cleared.
    QStringList takeUiCalls() {
        tarvelo::testing::drainEvents();
        return std::exchange(uiCalls, {});
    }

    static constexpr quint64 kMs = 1'000'000;

    quint64 uptime = 1000 * kMs;
    HostCaptureRun* captureRun = nullptr;
    OverlayBridge* bridge = nullptr;
    tarvelo::testing::RecordingView* view = nullptr;
    tarvelo::testing::ManualScheduler* scheduler = nullptr;
};

} // namespace tarvelo::host::testing
