/*
 * Works out a language for a captured unit from the code points it contains. dominantScript
 * reduces the text to one script and scriptsOfLanguage maps a tag to the scripts it allows;
 * effectiveTargetLanguage and suggestedTargetLanguage compare the two. The only state is a pair of
 * static tables that are built on first use and not changed afterwards.
 */
#include "capture_native/protocol/unit_language.h"

#include <QStringList>
#include <QStringView>

namespace tarvelo::capture_native::protocol {

namespace {

// The bound itself is enough: 0.65 passes and 0.64 does not.
constexpr double kMinSuggestionConfidence = 0.65;

// Both ends belong to the range.
bool inRange(char32_t c, char32_t low, char32_t high) {
    return c >= low && c <= high;
}

bool isHangul(char32_t c) {
    return inRange(c, 0xAC00, 0xD7A3) || inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F);
}

bool isKana(char32_t c) {
    return inRange(c, 0x3040, 0x30FF) || inRange(c, 0xFF66, 0xFF9D);
}

// The last range lies beyond 16 bits, so these tests need whole code points and not the UTF-16
// units of a QString.
bool isHan(char32_t c) {
    return inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0xF900, 0xFAFF) ||
           inRange(c, 0x20000, 0x2A6DF);
}

bool isCyrillic(char32_t c) {
    return inRange(c, 0x0400, 0x052F);
}

bool isLatin(char32_t c) {
    return inRange(c, 'A', 'Z') || inRange(c, 'a', 'z') || inRange(c, 0x00C0, 0x024F);
}

} // namespace

QString debugText(UnitScript script) {
    // There is no default label, so a compiler can warn when a new script is not handled here.
    switch (script) {
    case UnitScript::latin:
        return QStringLiteral("UnitScript.latin");
    case UnitScript::han:
        return QStringLiteral("UnitScript.han");
    case UnitScript::kana:
        return QStringLiteral("UnitScript.kana");
    case UnitScript::hangul:
        return QStringLiteral("UnitScript.hangul");
    case UnitScript::cyrillic:
        return QStringLiteral("UnitScript.cyrillic");
    case UnitScript::other:
        break;
    }
    return QStringLiteral("UnitScript.other");
}

UnitScript dominantScript(const QString& text) {
    bool han = false;
    bool cyrillic = false;
    bool latin = false;
    // toUcs4 joins surrogate pairs, so a character outside the 16-bit range arrives as one value.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (isHangul(c))
            return UnitScript::hangul;
        // Returning at once lets one kana outweigh any Han before it: "東京の" is kana, which keeps
        // mixed Japanese text from reading as Han.
        if (isKana(c))
            return UnitScript::kana;
        // These only record presence, because a Hangul or kana character may still follow. Counts
        // do not matter: one Han character among many Latin letters gives Han.
        han = han || isHan(c);
        cyrillic = cyrillic || isCyrillic(c);
        latin = latin || isLatin(c);
    }
    if (han)
        return UnitScript::han;
    if (cyrillic)
        return UnitScript::cyrillic;
    if (latin)
        return UnitScript::latin;
    return UnitScript::other;
}

QList<UnitScript> scriptsOfLanguage(const QString& languageTag) {
    // A tag without a hyphen is its own first section, so "ja" stays whole.
    const QString primary = languageTag.section(QLatin1Char('-'), 0, 0).toLower();
    if (primary == QLatin1String("zh") || primary == QLatin1String("yue"))
        return {UnitScript::han};
    if (primary == QLatin1String("ja"))
        return {UnitScript::han, UnitScript::kana};
    if (primary == QLatin1String("ko"))
        return {UnitScript::hangul};
    static const QStringList cyrillicLanguages = {QStringLiteral("ru"), QStringLiteral("uk"),
                                                  QStringLiteral("be"), QStringLiteral("bg"),
                                                  QStringLiteral("sr"), QStringLiteral("mk")};
    if (cyrillicLanguages.contains(primary))
        return {UnitScript::cyrillic};
    // Unknown and empty tags end here as well.
    return {UnitScript::latin};
}

QString effectiveTargetLanguage(const QString& targetLanguage, const QString& unit) {
    // White space belongs to no script, so a blank unit reads as `other` and keeps the target.
    const UnitScript script = dominantScript(unit);
    // This has to come before the switch: "ja" with "東京" is kept here, while the switch would turn
    // it into "zh-Hans".
    if (scriptsOfLanguage(targetLanguage).contains(script))
        return targetLanguage;
    switch (script) {
    case UnitScript::han:
        return QStringLiteral("zh-Hans");
    case UnitScript::kana:
        return QStringLiteral("ja");
    case UnitScript::hangul:
        return QStringLiteral("ko");
    // Latin, Cyrillic and other do not point to one language, so the target stays even when its
    // scripts do not match.
    default:
        return targetLanguage;
    }
}

const QSet<QString>& captureLanguageTags() {
    static const QSet<QString> languages = {
        QStringLiteral("en"),      QStringLiteral("es"), QStringLiteral("de"),
        QStringLiteral("it"),      QStringLiteral("fr"), QStringLiteral("pt"),
        QStringLiteral("zh-Hans"), QStringLiteral("ja"), QStringLiteral("ko")};
    // The set is static, so the reference stays valid after the call.
    return languages;
}

std::optional<QString> suggestedTargetLanguage(const QString& targetLanguage,
                                               const std::optional<QString>& detectedLanguage,
                                               const QString& unit, double detectedConfidence) {
    if (!detectedLanguage || detectedLanguage->isEmpty())
        return std::nullopt;
    // Written as a negated >= so that NaN is refused too; a plain < would let it through.
    if (!(detectedConfidence >= kMinSuggestionConfidence))
        return std::nullopt;
    // Tags are compared exactly here, so "zh-hans" is not found although "zh-Hans" is listed.
    if (!captureLanguageTags().contains(*detectedLanguage) || *detectedLanguage == targetLanguage)
        return std::nullopt;
    // "ja" for "house" stops here, as Latin is not among Han and kana. A unit of digits or blanks
    // reads as other, which no language lists, so it never gets a suggestion.
    if (!scriptsOfLanguage(*detectedLanguage).contains(dominantScript(unit)))
        return std::nullopt;
    return detectedLanguage;
}

bool isEnglishTarget(const QString& tag) {
    const QString lower = tag.toLower();
    // The hyphen in the prefix keeps "eng" out while "en-gb" passes.
    return lower == QLatin1String("en") || lower.startsWith(QLatin1String("en-"));
}

} // namespace tarvelo::capture_native::protocol
