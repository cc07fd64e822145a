/*
 * Turns the appearance mode into a word and back, and leaves the disk work to PreferenceFile. A
 * store is made through open(), which prepares the folder before the object exists.
 */
#include "tarvelo/src/settings/file_appearance_store.h"

#include "platform/app_paths/app_paths.h"

namespace tarvelo::settings {

FileAppearanceStore::FileAppearanceStore(QString path)
    : _file(std::move(path)) {}

QCoro::Task<std::shared_ptr<FileAppearanceStore>> FileAppearanceStore::open() {
    return open(platform::app_paths::moduleFolder());
}

QCoro::Task<std::shared_ptr<FileAppearanceStore>> FileAppearanceStore::open(QString folder) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    co_return std::shared_ptr<FileAppearanceStore>(
        new FileAppearanceStore(PreferenceFile::bindIn(folder, QStringLiteral("appearance"))));
}

QCoro::Task<app_core::AppearanceMode> FileAppearanceStore::read() {
    const std::optional<QByteArray> content = co_await _file.read();
    if (!content)
        co_return app_core::AppearanceMode::System;
    // Trimming lets a file edited by hand and ending in a line break, such as "dark\n", still
    // match.
    co_return app_core::appearanceModeFromName(QString::fromUtf8(*content).trimmed());
}

QCoro::Task<void> FileAppearanceStore::write(app_core::AppearanceMode mode) {
    co_await _file.write(app_core::appearanceModeName(mode).toUtf8());
}

} // namespace tarvelo::settings
