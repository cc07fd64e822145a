/*
 * Sorts text into writing scripts by scalar ranges and uses that to choose a capture language. The
 * script of a unit is compared with the scripts expected for the current language, which depend
 * only on the tag's base part. A mismatch changes the language only for Han, kana or Hangul, since
 * those lead to one tag here; other scripts leave it as it was. The functions share no changing
 * state.
 */
#include "capture_native/host/capture/text/unit_script.h"

#include "capture_native/host/capture/text/line_text.h"

#include <QList>
#include <QStringView>
#include <initializer_list>
#include <utility>

namespace tarvelo::host {
namespace {

using Ranges = std::initializer_list<std::pair<char32_t, char32_t>>;

bool inRanges(char32_t scalar, Ranges ranges) {
    for (const auto& [low, high] : ranges) {
        if (scalar >= low && scalar <= high)
            return true;
    }
    return false;
}

bool isHangul(char32_t c) {
    return inRanges(c, {{0xAC00, 0xD7A3}, {0x1100, 0x11FF}, {0x3130, 0x318F}});
}
bool isKana(char32_t c) {
    return inRanges(c, {{0x3040, 0x30FF}, {0xFF66, 0xFF9D}});
}
bool isHan(char32_t c) {
    return inRanges(c, {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}, {0x20000, 0x2A6DF}});
}
bool isCyrillic(char32_t c) {
    return inRanges(c, {{0x0400, 0x052F}});
}
bool isLatin(char32_t c) {
    return inRanges(c, {{0x41, 0x5A}, {0x61, 0x7A}, {0xC0, 0x24F}});
}

} // namespace

UnitScript UnitScript::classify(const QString& text) {
    bool han = false;
    bool cyrillic = false;
    bool latin = false;
    // UCS-4 joins surrogate pairs, without which the Han range from 0x20000 could never match.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (isHangul(c))
            return UnitScript::hangul;
        if (isKana(c))
            return UnitScript::kana;
        // Han does not return at once, because kana may still follow: "食べる" meets Han first and
        // ends as kana.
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

QString baseLanguage(const QString& tag) {
    return tag.section(QLatin1Char('-'), 0, 0).toLower();
}

QSet<UnitScript> expectedScripts(const QString& tag) {
    const QString base = baseLanguage(tag);
    if (base == u"zh" || base == u"yue")
        return {UnitScript::han};
    if (base == u"ja")
        return {UnitScript::han, UnitScript::kana};
    if (base == u"ko")
        return {UnitScript::hangul};
    for (const char16_t* cyrillicLanguage : {u"ru", u"uk", u"be", u"bg", u"sr", u"mk"}) {
        if (base == cyrillicLanguage)
            return {UnitScript::cyrillic};
    }
    // An empty or unlisted tag ends here too.
    return {UnitScript::latin};
}

QString suggestedCaptureLanguage(const QString& unit, const QString& language) {
    const QString trimmed = trimmedText(unit);
    if (trimmed.isEmpty())
        return language;
    const UnitScript script = UnitScript::classify(trimmed);
    // Japanese expects both Han and kana, so "東京" under "ja" stays "ja", while under "en" it
    // becomes "zh-Hans".
    if (expectedScripts(language).contains(script))
        return language;
    switch (script) {
    case UnitScript::han:
        return QStringLiteral("zh-Hans");
    case UnitScript::kana:
        return QStringLiteral("ja");
    case UnitScript::hangul:
        return QStringLiteral("ko");
    // Cyrillic fits several languages and Latin many more, so neither names one to switch to.
    default:
        return language;
    }
}

const QSet<QString>& supportedCaptureLanguages() {
    static const QSet<QString> languages{
        QStringLiteral("en"),      QStringLiteral("es"), QStringLiteral("de"),
        QStringLiteral("it"),      QStringLiteral("fr"), QStringLiteral("pt"),
        QStringLiteral("zh-Hans"), QStringLiteral("ja"), QStringLiteral("ko")};
    return languages;
}

} // namespace tarvelo::host
