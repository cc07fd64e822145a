/*
 * Picks the Tesseract model and script for a learning language, falling back to English so that
 * the caller gets a model name for any tag.
 */
#include "platform/text_recognition/recognition_language.h"

#include <array>
#include <utility>

namespace tarvelo::platform {

RecognitionLanguage RecognitionLanguage::forLearning(const QString& learningLanguage) {
    static const std::array<std::pair<const char*, const char*>, 6> latinModels{{
        {"en", "eng"},
        {"es", "spa"},
        {"fr", "fra"},
        {"de", "deu"},
        {"it", "ita"},
        {"pt", "por"},
    }};
    // The match is exact: "fr-CA" or "FR" is not "fr" and ends at the English fallback.
    for (const auto& [tag, model] : latinModels) {
        if (learningLanguage == QLatin1String(tag))
            return {learningLanguage, QString::fromLatin1(model), LanguageScript::latin};
    }
    // Both tags answer "zh-Hans", so their results compare equal.
    if (learningLanguage == QLatin1String("zh-Hans") || learningLanguage == QLatin1String("zh"))
        return {QStringLiteral("zh-Hans"), QStringLiteral("chi_sim"), LanguageScript::han};
    return {QStringLiteral("en"), QStringLiteral("eng"), LanguageScript::latin};
}

} // namespace tarvelo::platform
