#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Which language a captured unit is filed under. The UI module picks the capture language and
// the suggestion it sends with "showOverlay"; the host's card works them out again when the
// unit is edited, so both read this one table.
namespace tarvelo::capture_native::protocol {

enum class UnitScript { latin, han, kana, hangul, cyrillic, other };

// "UnitScript.latin"
QString debugText(UnitScript script);

// The dominant writing script of a unit: the first Hangul or kana code point decides;
// otherwise Han over Cyrillic over Latin; `other` for digits, punctuation, white space and
// other scripts.
UnitScript dominantScript(const QString& text);

// The scripts a language is written in, by its primary subtag (before the first "-",
// case-insensitive); Latin for every language not listed. No script appears twice.
QList<UnitScript> scriptsOfLanguage(const QString& languageTag);

// The target language corrected by the unit's script: a Han, kana or Hangul unit outside
// the target's scripts switches to "zh-Hans", "ja" or "ko"; anything else, a blank unit too,
// keeps the target.
QString effectiveTargetLanguage(const QString& targetLanguage, const QString& unit);

// The language tags a capture can be filed under, and so be suggested. Made once; safe from
// any thread.
const QSet<QString>& captureLanguageTags();

// The detected language when it is worth suggesting: present, confidence at least 0.65,
// one of the capture languages, different from the target and written in the unit's
// script. Otherwise none.
std::optional<QString> suggestedTargetLanguage(const QString& targetLanguage,
                                               const std::optional<QString>& detectedLanguage,
                                               const QString& unit, double detectedConfidence);

// "en" or any "en-" tag, in any letter case: the languages explanations are given for.
bool isEnglishTarget(const QString& tag);

} // namespace tarvelo::capture_native::protocol
