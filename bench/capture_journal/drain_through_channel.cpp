/*
 * Puts both ends of the capture channel into one process and measures a first drain from the
 * calling thread. The host plug-in over the given journal answers on one end, and the client
 * installed as the platform instance asks on the other while a repository opens inside a local
 * event loop. A timer in that same loop measures the gaps between its ticks and looks into the
 * store through a connection of its own. The data folder and the platform instance are
 * process-wide, so both are set before the repository opens, and the instance is cleared before
 * the messenger ends.
 */
#include "bench/capture_journal/drain_through_channel.h"

#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/ui/method_channel_capture_native.h"
#include "engine/in_process_messenger.h"
#include "platform/app_paths/app_paths.h"
#include "platform/app_paths/private_files.h"
#include "platform/appearance/fake_appearance.h"
#include "platform/file_dialog/fake_save_dialog.h"
#include "platform/file_reveal/fake_file_revealer.h"
#include "platform/hot_keys/fake_hot_key_controller.h"
#include "platform/screen_capture/fake_screen_capture_access.h"
#include "platform/url_opener/fake_url_opener.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo_local_store/src/local_store.h"
#include "tarvelo_local_store/src/sqlite_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace tarvelo::bench {
namespace {

std::unique_ptr<host::CaptureNativePlugin> makePlugin(const QString& journalFolder,
                                                      platform::NotificationCenter& notifications) {
    host::CaptureNativePlugin::Dependencies services;
    services.defaults = std::make_unique<platform::MemoryUserDefaults>();
    services.appearance = std::make_unique<platform::FakeAppearance>();
    // Only a pointer is handed over here, unlike the other services, so the caller's notification
    // centre must outlive the plug-in.
    services.notifications = &notifications;
    services.screenCapture = std::make_unique<platform::FakeScreenCaptureAccess>();
    services.saveDialog = std::make_unique<platform::FakeSaveDialog>();
    services.fileRevealer = std::make_unique<platform::FakeFileRevealer>();
    services.hotKeys = std::make_unique<platform::FakeHotKeyController>();
    services.journal = std::make_unique<host::CaptureJournal>(journalFolder);
    return std::make_unique<host::CaptureNativePlugin>(std::move(services));
}

} // namespace

DrainFigures drainThroughChannel(const QString& journalFolder, const QString& dataFolder) {
    // This has to come before the first question for moduleFolder(), and it stays set for the
    // process after the function returns.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
    auto [hostEnd, moduleEnd] = engine::InProcessMessenger::createPair();
    // Declared before the plug-in because locals end in reverse order: the plug-in, which was
    // given a pointer to it, goes first.
    platform::NotificationCenter notifications;
    platform::FakeUrlOpener urlOpener;
    // Opening the journal scans it on its queue, as at the host's start; the drain asks at
    // once, and so waits for that scan.
    const std::unique_ptr<host::CaptureNativePlugin> plugin =
        makePlugin(journalFolder, notifications);
    engine::PluginRegistrar registrar{*hostEnd, urlOpener};
    plugin->registerWith(registrar);
    capture_native::CaptureNativePlatform::setInstance(
        std::make_unique<capture_native::MethodChannelCaptureNative>(*moduleEnd));

    const QString storePath = QDir(platform::app_paths::moduleFolder())
                                  .filePath(QLatin1String(local_store::kDatabaseFileName));
    // A store of an earlier start, so that only the drain is measured.
    platform::ensurePrivateFolder(platform::app_paths::moduleFolder());
    local_store::LocalStore::open(storePath).close();
    DrainFigures figures;
    QElapsedTimer clock;
    clock.start();
    std::optional<local_store::sqlite::Database> reader;
    // The first gap counts from here, so work that open() does before the loop runs is part of it.
    qint64 lastTick = clock.elapsed();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    // A tick runs only when the thread is back in its event loop, so the gap between two ticks
    // shows how long it was held: ticks at 12 and 60 ms give 48. The timer's own interval and the
    // query below count too.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        figures.longestStallMs = std::max(figures.longestStallMs, double(now - lastTick));
        lastTick = now;
        // Zero also means "not found yet"; after the first hit the ticks only measure gaps.
        if (figures.firstWordMs > 0)
            return;
        // An exception must not escape into Qt's event loop, so a failed look is dropped and the
        // next tick tries again.
        try {
            if (!reader && QFileInfo::exists(storePath))
                reader = local_store::sqlite::Database::open(storePath);
            if (!reader)
                return;
            local_store::sqlite::Statement any =
                reader->prepare("SELECT EXISTS(SELECT 1 FROM words) AS n");
            if (any.step() && any.integer("n") == 1)
                figures.firstWordMs = double(now);
        } catch (const std::exception&) {
            // The schema is not there yet.
        }
    });
    ticks.start(1);

    std::unique_ptr<CaptureRepository> repository;
    QEventLoop loop;
    // The handlers write to locals by reference, which holds because the function waits in exec()
    // until one of them quits the loop. quit() acts only on a running loop, so they have to be
    // called from within exec().
    CaptureRepository::open().then(
        [&](std::unique_ptr<CaptureRepository> opened) {
            repository = std::move(opened);
            loop.quit();
        },
        [&](const std::exception& error) {
            // The repository stays null, so words stays 0 and the benchmark reports the run as an
            // error.
            qWarning("the drain failed: %s", error.what());
            loop.quit();
        });
    loop.exec();
    figures.totalMs = double(clock.elapsed());
    ticks.stop();
    if (repository)
        figures.words = repository->anonymousWords().size();
    repository.reset();
    // The instance is built on moduleEnd, a local of this function, and so must not stay installed
    // after it.
    capture_native::CaptureNativePlatform::setInstance(nullptr);
    return figures;
}

} // namespace tarvelo::bench
