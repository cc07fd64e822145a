#pragma once

#include "tarvelo/src/settings/preference_file.h"
#include "tarvelo_app_core/src/prefs/language_prefs_store.h"

#include <memory>

namespace tarvelo::settings {

// The language preferences in the file "language" of the app's data folder: compact JSON
// with the keys "learning", "explanation" and "follows", in that order. Main thread only.
class FileLanguagePrefsStore : public app_core::LanguagePrefsStore {
public:
    // Creates the app's data folder (owner-only) and binds the file in it, or in `folder`.
    // Throws PreferenceFileError when there is no folder or it cannot be created.
    static QCoro::Task<std::shared_ptr<FileLanguagePrefsStore>> open();
    static QCoro::Task<std::shared_ptr<FileLanguagePrefsStore>> open(QString folder);

    const QString& path() const { return _file.path(); }

    // No file, or JSON that is not an object, gives the defaults; inside an object, a key
    // that is missing or holds the wrong kind of value (an empty text for a language) gives
    // that key's default. Throws PreferenceFileError when the file cannot be read or is not
    // JSON.
    QCoro::Task<app_core::LanguagePrefs> read() override;
    // Throws PreferenceFileError; the old file is kept then.
    QCoro::Task<void> write(app_core::LanguagePrefs prefs) override;

private:
    explicit FileLanguagePrefsStore(QString path);

    PreferenceFile _file;
};

} // namespace tarvelo::settings
