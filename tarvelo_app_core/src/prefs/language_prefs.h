#pragma once

#include <QString>
#include <optional>

namespace tarvelo::app_core {

// Which language the user learns and in which language explanations are given; kept on
// this computer whether or not the user is signed in. A plain value: copy it, compare it.
struct LanguagePrefs {
    QString learningLanguage = QStringLiteral("en");
    // The explanation language the user chose; in effect only while it does not follow.
    QString explanationLanguage = QStringLiteral("en");
    bool explanationFollowsLearning = true;

    // This value with only the given fields replaced.
    LanguagePrefs copyWith(std::optional<QString> learningLanguage,
                           std::optional<QString> explanationLanguage = std::nullopt,
                           std::optional<bool> explanationFollowsLearning = std::nullopt) const;

    // The language explanations are given in: the learning language while it follows.
    const QString& effectiveExplanationLanguage() const {
        return explanationFollowsLearning ? learningLanguage : explanationLanguage;
    }

    friend bool operator==(const LanguagePrefs&, const LanguagePrefs&) = default;
};

} // namespace tarvelo::app_core
