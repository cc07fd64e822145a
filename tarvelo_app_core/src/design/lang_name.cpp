/*
 * Finds a language's display name by scanning a small table with the lower-cased code.
 */
#include "tarvelo_app_core/src/design/lang_name.h"

namespace tarvelo::app_core::design {
namespace {

struct LanguageName {
    const char* code;
    const char* name;
};

constexpr LanguageName kNames[] = {
    {"en", "English"},       {"es", "Español"},   {"de", "Deutsch"},  {"it", "Italiano"},
    {"fr", "Français"},      {"pt", "Português"}, {"zh", "简体中文"}, {"zh-hans", "简体中文"},
    {"zh-hant", "繁體中文"}, {"ja", "日本語"},    {"ko", "한국어"},
};

} // namespace

QString langName(const QString& code) {
    const QString key = code.toLower();
    for (const LanguageName& entry : kNames) {
        // Only the whole code matches: "de-AT" does not fall back to "de" but comes back as
        // "DE-AT". The table's codes must therefore be lower case.
        if (key == QLatin1String(entry.code))
            return QString::fromUtf8(entry.name);
    }
    return code.toUpper();
}

} // namespace tarvelo::app_core::design
