/*
 * Builds a changed copy of the language preferences; the value it is called on stays as it was.
 */
#include "tarvelo_app_core/src/prefs/language_prefs.h"

namespace tarvelo::app_core {

LanguagePrefs LanguagePrefs::copyWith(std::optional<QString> learning,
                                      std::optional<QString> explanation,
                                      std::optional<bool> follows) const {
    // An empty optional keeps the current field; a given one replaces it, even when it holds
    // false.
    return LanguagePrefs{
        .learningLanguage = learning ? std::move(*learning) : learningLanguage,
        .explanationLanguage = explanation ? std::move(*explanation) : explanationLanguage,
        .explanationFollowsLearning = follows.value_or(explanationFollowsLearning),
    };
}

} // namespace tarvelo::app_core
