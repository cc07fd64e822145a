#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/host_capture_run.h"
#include "capture_native/host/plugin/host_capture_saving.h"
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/host/plugin/overlay_bridge.h"
#include "capture_native/host/plugin/reminder_notification_scheduler.h"
#include "engine/engine.h"
#include "engine/module_loader.h"
#include "host_app/app_delegate.h"
#include "host_app/backend/bundled_backend.h"
#include "host_app/first_paint.h"
#include "host_app/instance_lock.h"
#include "host_app/main_window.h"
#include "host_app/single_instance.h"
#include "host_app/termination_signals.h"
#include "platform/app_paths/app_paths.h"
#include "platform/settings/app_settings.h"
#include "platform/url_opener/desktop_url_opener.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QMessageBox>

using namespace tarvelo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvelo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvelo"));
    QApplication::setDesktopFileName(QStringLiteral("org.tarvelo.Tarvelo"));
    // Every window carries the desktop entry's icon; the theme's when one is installed.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.tarvelo.Tarvelo"), host_app::tarveloAppIcon()));
    // Hiding the window never ends the app.
    QApplication::setQuitOnLastWindowClosed(false);

    // Before anything is started, so a second copy grabs no shortcuts, watches nothing and
    // never opens the journal. The lock on the host's folder decides; the socket only
    // carries the request to reopen.
    const host_app::InstanceLock lock(platform::app_paths::hostFolder());
    host_app::SingleInstance instance;
    // --capture, --review and --word-book are for a running instance; a first launch with one
    // just starts.
    const std::optional<host_app::InstanceCommand> command =
        host_app::commandFromArguments(QCoreApplication::arguments());
    const auto askRunning = [&](std::chrono::milliseconds patience) {
        return command ? instance.askRunningInstance(*command, patience)
                       : instance.askRunningInstanceToReopen(patience);
    };
    const char* request = command ? "its command" : "the request to show its window";
    bool alreadyRunning = false;
    switch (lock.state()) {
    case host_app::InstanceLock::State::owned:
        instance.listen();
        break;
    case host_app::InstanceLock::State::heldByAnother:
        // The owner may still be starting, before it listens.
        if (!askRunning(std::chrono::seconds(10)))
            qInfo("Tarvelo: already running; it did not take %s", request);
        else
            qInfo("Tarvelo: already running; passed it %s", request);
        return 0;
    case host_app::InstanceLock::State::unavailable:
        alreadyRunning = askRunning({}) || (!instance.listen() && askRunning({}));
        break;
    }
    if (alreadyRunning) {
        qInfo("Tarvelo: already running; passed it %s", request);
        return 0;
    }

    host_app::TerminationSignals termination;
    // Not quit(): that asks every window to close first, and the main window only hides or
    // minimises.
    QObject::connect(&termination, &host_app::TerminationSignals::terminationRequested, &app,
                     [] { QCoreApplication::exit(0); });

    engine::Engine engine(std::make_unique<platform::DesktopUrlOpener>());
    auto capturePlugin = std::make_unique<host::CaptureNativePlugin>(host::desktopPluginServices());
    auto captureRun = std::make_unique<host::HostCaptureRun>(*capturePlugin,
                                                             host::desktopCaptureRunDependencies());
    // The overlay window itself is made on the first card.
    capturePlugin->setOverlay(std::make_unique<host::OverlayBridge>(
        *capturePlugin, captureRun->loading(), host::desktopOverlayFactory(*capturePlugin)));
    capturePlugin->setCaptureRun(std::move(captureRun));
    capturePlugin->setCaptureSaving(std::make_unique<host::HostCaptureSaving>(*capturePlugin));
    capturePlugin->setReminders(host::desktopReminderScheduler(capturePlugin->defaults()));
    // Without a deployment's address the backend runs here; it starts now, so that it is
    // ready by the time the module first calls it.
    if (platform::AppSettings::value(platform::Setting::ApiBaseUrl).trimmed().isEmpty()) {
        auto backend =
            std::make_unique<host_app::BundledBackend>(host_app::desktopBackendOptions());
        backend->start();
        capturePlugin->setBackend(std::move(backend));
    }
    host::CaptureNativePlugin& plugin = *capturePlugin;
    engine.plugins().registerPlugin(std::move(capturePlugin));

    engine::ModuleLoader loader;
    engine::ModuleLoader::Result module = loader.load(engine::defaultModulePath(), engine);
    if (!module.rootView) {
        qCritical().noquote() << "Tarvelo: cannot start:" << module.error;
        QMessageBox::critical(nullptr, QStringLiteral("Tarvelo"),
                              QStringLiteral("Tarvelo cannot start: %1.").arg(module.error));
        return 1;
    }

    host_app::MainWindow window(std::move(module.rootView),
                                platform::NotificationCenter::defaultCenter());
    host_app::AppDelegate delegate(
        host_app::desktopDelegateDependencies(plugin, engine.urlOpener()));
    delegate.setMainWindow(&window);
    QObject::connect(&instance, &host_app::SingleInstance::reopenRequested, &delegate,
                     &host_app::AppDelegate::reopenMainWindow);
    QObject::connect(&instance, &host_app::SingleInstance::commandRequested, &delegate,
                     [&plugin, &delegate](host_app::InstanceCommand asked) {
                         switch (asked) {
                         case host_app::InstanceCommand::capture:
                             plugin.triggerCapture();
                             break;
                         case host_app::InstanceCommand::review:
                             delegate.postSurfaceRequest(QStringLiteral("review"));
                             break;
                         case host_app::InstanceCommand::wordBook:
                             delegate.postSurfaceRequest(QStringLiteral("wordBook"));
                             break;
                         }
                     });
    delegate.applicationDidFinishLaunching();
    // Tesseract's models load behind the first window, not beside it.
    host_app::afterFirstPaint(window, std::chrono::milliseconds(1500),
                              [&plugin] { plugin.warmUpCapture(); });
    return app.exec();
}
