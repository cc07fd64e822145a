#pragma once

#include "tarvelo/src/settings/preference_file.h"
#include "tarvelo_app_core/src/prefs/appearance_store.h"

#include <memory>

namespace tarvelo::settings {

// The appearance mode in the file "appearance" of the app's data folder: the word "system",
// "light" or "dark" alone. Main thread only.
class FileAppearanceStore : public app_core::AppearanceStore {
public:
    // Creates the app's data folder (owner-only) and binds the file in it, or in `folder`.
    // Throws PreferenceFileError when there is no folder or it cannot be created.
    static QCoro::Task<std::shared_ptr<FileAppearanceStore>> open();
    static QCoro::Task<std::shared_ptr<FileAppearanceStore>> open(QString folder);

    const QString& path() const { return _file.path(); }

    // No file means System, and so does any word but "light" or "dark" once white space is
    // trimmed. Throws PreferenceFileError when the file exists but cannot be read.
    QCoro::Task<app_core::AppearanceMode> read() override;
    // Throws PreferenceFileError; the old file is kept then.
    QCoro::Task<void> write(app_core::AppearanceMode mode) override;

private:
    explicit FileAppearanceStore(QString path);

    PreferenceFile _file;
};

} // namespace tarvelo::settings
