/*
 * Builds a CaptureNativePlugin on fake services and talks to it over a pair of in-process
 * messengers, as the UI module would. The constructor prepares the module's end, and start() then
 * fills the services, lets the test swap them and registers the plug-in on the host's end, so it
 * has to run before call(). Requests go in through call(), while calls made by the plug-in collect
 * in uiCalls. The fakes are handed over with the services, and the raw pointers kept here serve to
 * steer and inspect them.
 */
#pragma once

#include "capture_native/host/plugin/capture_native_plugin.h"
#include "engine/in_process_messenger.h"
#include "engine/method_channel.h"
#include "platform/appearance/desktop_appearance.h"
#include "platform/file_dialog/fake_save_dialog.h"
#include "platform/file_reveal/fake_file_revealer.h"
#include "platform/hot_keys/fake_hot_key_controller.h"
#include "platform/screen_capture/fake_screen_capture_access.h"
#include "platform/url_opener/fake_url_opener.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tests/support/async_wait.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvelo::host::testing {

// The plug-in registered on one end of an in-process messenger, and the UI module's end of
// "capture_native", which records every host → UI call as a line ("showSurface review").
class PluginFixture : public ::testing::Test {
protected:
    PluginFixture() {
        std::tie(hostEnd, moduleEnd) = engine::InProcessMessenger::createPair();
        ui = std::make_unique<engine::MethodChannel>(QStringLiteral("capture_native"), *moduleEnd);
        ui->setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            QString line = call.method;
            // A text argument is spelled out, other valid values shrink to "<args>", and a call
            // without arguments is just its method name.
            if (call.arguments.typeId() == QMetaType::QString)
                line += QLatin1Char(' ') + call.arguments.toString();
            else if (call.arguments.isValid())
                line += QStringLiteral(" <args>");
            uiCalls << line;
            reply.success();
        });
    }

    // Builds and registers the plug-in; `adjust` may replace services first.
    void start(const std::function<void(CaptureNativePlugin::Dependencies&)>& adjust = {}) {
        CaptureNativePlugin::Dependencies services;
        services.defaults = std::make_unique<platform::MemoryUserDefaults>();
        // No open connection has this name, so the object gets a disconnected bus and the tests do
        // not depend on the desktop session.
        auto desktop = std::make_unique<platform::DesktopAppearance>(
            QDBusConnection(QStringLiteral("no bus")));
        // The address has to be taken before the move, which leaves the unique_ptr empty. The
        // fakes below follow the same pattern.
        appearance = desktop.get();
        services.appearance = std::move(desktop);
        services.notifications = &notifications;
        auto access = std::make_unique<platform::FakeScreenCaptureAccess>();
        screenCapture = access.get();
        services.screenCapture = std::move(access);
        auto dialog = std::make_unique<platform::FakeSaveDialog>();
        saveDialog = dialog.get();
        services.saveDialog = std::move(dialog);
        auto revealer = std::make_unique<platform::FakeFileRevealer>();
        fileRevealer = revealer.get();
        services.fileRevealer = std::move(revealer);
        auto keys = std::make_unique<platform::FakeHotKeyController>();
        hotKeys = keys.get();
        services.hotKeys = std::move(keys);
        services.journal =
            std::make_unique<CaptureJournal>(folder.filePath(QStringLiteral("journal")));
        // Runs once the standard services are in place and before the plug-in is built, so
        // whatever the test puts in is what the plug-in starts with.
        if (adjust)
            adjust(services);
        // Replacing the controller destroys the fake made above, so the pointer is cleared. This
        // holds even when the replacement is another FakeHotKeyController.
        if (services.hotKeys.get() != hotKeys)
            hotKeys = nullptr;
        plugin = std::make_unique<CaptureNativePlugin>(std::move(services));
        engine::PluginRegistrar registrar{*hostEnd, urlOpener};
        plugin->registerWith(registrar);
    }

    engine::MethodResult call(const QString& method, const QVariant& arguments = {}) {
        std::optional<engine::MethodResult> result =
            tarvelo::testing::awaitTask(ui->invokeMethod(method, arguments));
        // A missing answer becomes an ordinary failure with the code "timeout", so callers can
        // inspect the result without checking for an empty optional.
        return result.value_or(engine::MethodResult::failure({QStringLiteral("timeout"), {}, {}}));
    }

    static engine::PlatformError badArgs(const QString& message) {
        return {QStringLiteral("bad_args"), message, {}};
    }

    QTemporaryDir folder;
    std::unique_ptr<engine::InProcessMessenger> hostEnd;
    std::unique_ptr<engine::InProcessMessenger> moduleEnd;
    std::unique_ptr<engine::MethodChannel> ui;
    QStringList uiCalls;
    platform::NotificationCenter notifications;
    platform::FakeUrlOpener urlOpener;
    platform::DesktopAppearance* appearance = nullptr;
    platform::FakeScreenCaptureAccess* screenCapture = nullptr;
    platform::FakeSaveDialog* saveDialog = nullptr;
    platform::FakeFileRevealer* fileRevealer = nullptr;
    // Null when a test put the X11 controller in its place.
    platform::FakeHotKeyController* hotKeys = nullptr;
    // Declared last so that it is destroyed first, while the messenger end, notification center,
    // URL opener and folder it was given still exist.
    std::unique_ptr<CaptureNativePlugin> plugin;
};

} // namespace tarvelo::host::testing
