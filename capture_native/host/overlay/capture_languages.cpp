#include "capture_native/host/overlay/capture_languages.h"

#include "capture_native/host/capture/text/unit_script.h"

#include <QRegularExpression>

namespace tarvelo::host {
namespace {

constexpr double kSuggestionConfidence = 0.65;

} // namespace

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
    static const QRegularExpression wordContent(QStringLiteral("[\\p{L}\\p{M}\\p{N}]"));
    return wordContent.match(text).hasMatch();
}

bool isEnglishTarget(const QString& tag) {
    const QString lower = tag.toLower();
    return lower == QLatin1String("en") || lower.startsWith(QLatin1String("en-"));
}

bool usesWordSpaces(const QString& tag) {
    static const QStringList withoutSpaces{"zh", "ja", "ko", "th", "my", "km", "lo"};
    const QString lower = tag.toLower();
    for (const QString& language : withoutSpaces) {
        if (lower == language || lower.startsWith(language + QLatin1Char('-')))
            return false;
    }
    return true;
}

LanguageChoice chooseCaptureLanguage(const LanguageInputs& in) {
    const QString forced = suggestedCaptureLanguage(in.unit, in.learningLanguage);
    if (forced != in.learningLanguage)
        return {forced, std::nullopt, false};

    LanguageChoice choice{in.manuallyChosen ? in.currentTarget : in.learningLanguage, std::nullopt,
                          in.manuallyChosen};
    const std::optional<QString>& span = in.spanLanguage;
    if (span && !span->isEmpty() && in.spanLanguageConfidence >= kSuggestionConfidence &&
        supportedCaptureLanguages().contains(*span) && *span != choice.target &&
        expectedScripts(*span).contains(UnitScript::classify(in.unit)))
        choice.suggestion = *span;
    return choice;
}

} // namespace tarvelo::host
