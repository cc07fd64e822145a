#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo::capture_core {

enum class UnitScript { latin, han, kana, hangul, cyrillic, other };

// "UnitScript.latin"
QString debugText(UnitScript script);

// The dominant writing script of a unit: the first Hangul or kana code point decides;
// otherwise Han over Cyrillic over Latin; `other` for digits, punctuation and other scripts.
UnitScript dominantScript(const QString& text);

// The scripts a language is written in, by its primary subtag (before the first "-",
// case-insensitive); Latin for every language not listed. No script appears twice.
QList<UnitScript> scriptsOfLanguage(const QString& languageTag);

// The target language corrected by the unit's script: a Han, kana or Hangul unit outside
// the target's scripts switches to "zh-Hans", "ja" or "ko"; anything else keeps the target.
QString effectiveTargetLanguage(const QString& targetLanguage, const QString& unit);

// The detected language when it is worth suggesting: present, confidence at least 0.65,
// one of the suggestible languages, different from the target and written in the unit's
// script. Otherwise none.
std::optional<QString> suggestedTargetLanguage(const QString& targetLanguage,
                                               const std::optional<QString>& detectedLanguage,
                                               const QString& unit, double detectedConfidence);

} // namespace tarvelo::capture_core
