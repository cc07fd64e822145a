/*
 * Keeps the language preferences as a small JSON object, using PreferenceFile for the disk work.
 * read() passes the bytes to decode(), which separates two kinds of bad content: text that is not
 * JSON throws, while valid JSON with missing or unsuitable values falls back to defaults. write()
 * sends the output of encode() as one whole replacement.
 */
#include "tarvelo/src/settings/file_language_prefs_store.h"

#include "platform/app_paths/app_paths.h"
#include "tarvelo/src/settings/preference_file_error.h"
#include "tarvelo_text_rules/src/json_nesting.h"

#include <nlohmann/json.hpp>

namespace tarvelo::settings {
namespace {

// Answers nothing for a missing key, a value of another type or an empty text, so the caller can
// apply its default with value_or(). The type is tested first because get_ref() throws on a
// mismatch.
std::optional<QString> languageAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const auto& text = it->get_ref<const std::string&>();
    if (text.empty())
        return std::nullopt;
    return QString::fromStdString(text);
}

app_core::LanguagePrefs decode(const QByteArray& content) {
    // The depth is checked on the raw text, before the parser builds a nested value from it.
    if (!text_rules::jsonNestingWithin(std::string_view(content.constData(), content.size())))
        throw PreferenceFileError("the language preferences are not JSON of a readable depth");
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(content.cbegin(), content.cend());
    } catch (const nlohmann::json::exception& e) {
        // Malformed text, or a number no double holds (1e400).
        throw PreferenceFileError(std::string("the language preferences are not JSON: ") +
                                  e.what());
    }
    const app_core::LanguagePrefs defaults;
    // Valid JSON such as [] or 3 ends here, so the lookups below work on an object.
    if (!value.is_object())
        return defaults;
    const auto follows = value.find("follows");
    // Each key falls back separately: {"learning":"de","follows":"yes"} keeps "de" but takes the
    // default explanation language and, as "yes" is not a boolean, the default for following.
    return app_core::LanguagePrefs{
        .learningLanguage = languageAt(value, "learning").value_or(defaults.learningLanguage),
        .explanationLanguage =
            languageAt(value, "explanation").value_or(defaults.explanationLanguage),
        .explanationFollowsLearning = follows != value.end() && follows->is_boolean()
                                          ? follows->get<bool>()
                                          : defaults.explanationFollowsLearning,
    };
}

QByteArray encode(const app_core::LanguagePrefs& prefs) {
    // The ordered type writes keys as they were inserted; the plain json type would sort them by
    // name.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["learning"] = prefs.learningLanguage.toStdString();
    object["explanation"] = prefs.explanationLanguage.toStdString();
    object["follows"] = prefs.explanationFollowsLearning;
    return QByteArray::fromStdString(object.dump());
}

} // namespace

FileLanguagePrefsStore::FileLanguagePrefsStore(QString path)
    : _file(std::move(path)) {}

QCoro::Task<std::shared_ptr<FileLanguagePrefsStore>> FileLanguagePrefsStore::open() {
    return open(platform::app_paths::moduleFolder());
}

QCoro::Task<std::shared_ptr<FileLanguagePrefsStore>> FileLanguagePrefsStore::open(QString folder) {
    co_return std::shared_ptr<FileLanguagePrefsStore>(
        new FileLanguagePrefsStore(PreferenceFile::bindIn(folder, QStringLiteral("language"))));
}

QCoro::Task<app_core::LanguagePrefs> FileLanguagePrefsStore::read() {
    const std::optional<QByteArray> content = co_await _file.read();
    if (!content)
        co_return app_core::LanguagePrefs{};
    co_return decode(*content);
}

QCoro::Task<void> FileLanguagePrefsStore::write(app_core::LanguagePrefs prefs) {
    co_await _file.write(encode(prefs));
}

} // namespace tarvelo::settings
