#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tarvelo::host {

// The capture languages the language menu offers, in menu order: (tag, name shown).
const QList<std::pair<QString, QString>>& captureLanguageNames();

// The menu name of `tag` (exact match), else the tag itself.
QString languageDisplayName(const QString& tag);

// True when `text` holds a Unicode letter, mark or number.
bool hasWordContent(const QString& text);

// False for languages written without spaces between words (zh, ja, ko, th, my, km, lo
// and their "-" variants).
bool usesWordSpaces(const QString& tag);

// The capture language and the detected language to offer, worked out from the unit.
struct LanguageChoice {
    QString target;
    std::optional<QString> suggestion;
    bool manuallyChosen = false;
};

struct LanguageInputs {
    QString unit; // trimmed
    QString learningLanguage;
    QString currentTarget;
    bool manuallyChosen = false;
    std::optional<QString> spanLanguage;
    double spanLanguageConfidence = 0;
};

// A unit in a script of its own (Han, kana, Hangul) forces its language; otherwise the
// manual choice or the learning language stands, and a confidently detected, supported
// span language that fits the unit's script is offered beside it.
LanguageChoice chooseCaptureLanguage(const LanguageInputs& inputs);

} // namespace tarvelo::host
