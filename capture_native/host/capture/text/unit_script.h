#pragma once

#include <QSet>
#include <QString>

namespace tarvelo::host {

// The writing script of a captured unit: UnitScript::han, UnitScript::classify(text).
class UnitScript {
public:
    enum Value { latin, han, kana, hangul, cyrillic, other };

    constexpr UnitScript(Value value)
        : _value(value) {}
    constexpr operator Value() const { return _value; }

    // The first Hangul or kana scalar decides at once; otherwise Han outranks Cyrillic,
    // which outranks Latin. Digits, punctuation and other scripts count for nothing.
    static UnitScript classify(const QString& text);

private:
    Value _value;
};

inline size_t qHash(UnitScript script, size_t seed = 0) {
    return ::qHash(int(UnitScript::Value(script)), seed);
}

// The part of a language tag before its first "-", lower-cased ("zh-Hans" gives "zh").
QString baseLanguage(const QString& tag);

// The scripts a language is written in; Latin for every language not known to use another.
QSet<UnitScript> expectedScripts(const QString& tag);

// The language to file `unit` under: `language`, unless the unit is plainly Chinese,
// Japanese or Korean and the language is not written in that script.
QString suggestedCaptureLanguage(const QString& unit, const QString& language);

// The language tags a capture can be filed under. Made once; safe from any thread.
const QSet<QString>& supportedCaptureLanguages();

} // namespace tarvelo::host
