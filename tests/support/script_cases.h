#pragma once

#include <QString>

namespace tarvelo::testing {

// The writing script of a unit, as both the host and the UI module classify it. The two share
// no library on purpose; these cases keep them in step.
struct ScriptCase {
    const char* name;
    QString text;
    // "latin", "han", "kana", "hangul", "cyrillic" or "other".
    const char* script;
};

inline const ScriptCase kScriptCases[] = {
    {"kana decides even after Han", QStringLiteral("漢字かな"), "kana"},
    {"hangul", QStringLiteral("한국어"), "hangul"},
    {"hangul first decides", QStringLiteral("漢字한글かな"), "hangul"},
    {"hangul after kana loses", QStringLiteral("か한"), "kana"},
    {"halfwidth katakana", QStringLiteral("ｱ"), "kana"},
    {"cyrillic", QStringLiteral("Привет"), "cyrillic"},
    {"cyrillic outranks latin", QStringLiteral("abcПривет"), "cyrillic"},
    {"cyrillic outranks latin after it", QStringLiteral("Москва abc"), "cyrillic"},
    {"latin with accent", QStringLiteral("café"), "latin"},
    {"multiplication sign counts as latin", QStringLiteral("×"), "latin"},
    {"division sign counts as latin", QStringLiteral("÷"), "latin"},
    {"digits", QStringLiteral("123"), "other"},
    {"empty", QString(), "other"},
    {"han outranks latin", QStringLiteral("漢字abc"), "han"},
    {"supplementary han", QString::fromUcs4(U"\U00020000"), "han"},
};

} // namespace tarvelo::testing
