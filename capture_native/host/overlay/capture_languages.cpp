/*
 * Answers the capture card's language questions: menu names, whether a text holds a word, whether
 * a language puts spaces between words, and which language a unit is captured in. One table gives
 * both the menu's order and its names. The choice keeps no state: the caller passes in its
 * settings and stores the answer, so it can be asked again after each edit.
 */
#include "capture_native/host/overlay/capture_languages.h"

#include "capture_native/protocol/unit_language.h"

#include <QRegularExpression>

namespace tarvelo::host {

const QList<std::pair<QString, QString>>& captureLanguageNames() {
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
    };
    return names;
}

QString languageDisplayName(const QString& tag) {
    for (const auto& [code, name] : captureLanguageNames()) {
        if (code == tag)
            return name;
    }
    return tag;
}

bool hasWordContent(const QString& text) {
    // Built once and kept. A unit of punctuation alone, such as "...", fails, while "3" passes.
    static const QRegularExpression wordContent(QStringLiteral("[\\p{L}\\p{M}\\p{N}]"));
    return wordContent.match(text).hasMatch();
}

bool usesWordSpaces(const QString& tag) {
    static const QStringList withoutSpaces{"zh", "ja", "ko", "th", "my", "km", "lo"};
    const QString lower = tag.toLower();
    for (const QString& language : withoutSpaces) {
        // The hyphen stops codes that merely begin alike: "ja-JP" counts as "ja", but "kok" is not
        // taken for "ko".
        if (lower == language || lower.startsWith(language + QLatin1Char('-')))
            return false;
    }
    return true;
}

LanguageChoice chooseCaptureLanguage(const LanguageInputs& in) {
    const QString forced =
        capture_native::protocol::effectiveTargetLanguage(in.learningLanguage, in.unit);
    // A language forced by the unit's script beats even a manual pick and clears it, so the next
    // unit starts from the learning language.
    if (forced != in.learningLanguage)
        return {forced, std::nullopt, false};

    LanguageChoice choice{in.manuallyChosen ? in.currentTarget : in.learningLanguage, std::nullopt,
                          in.manuallyChosen};
    choice.suggestion = capture_native::protocol::suggestedTargetLanguage(
        choice.target, in.spanLanguage, in.unit, in.spanLanguageConfidence);
    return choice;
}

} // namespace tarvelo::host
