/*
 * Renders the store's rows and cached explanations as debug text, and converts evolution steps to
 * and from JSON. The nested toString methods build on each other: an explanation prints its origin
 * and readings, and these print their steps and senses through listOf. Bad input shows up in
 * fromJson, where textField throws for a field of the wrong type.
 */
#include "tarvelo_local_store/src/rows.h"

#include "tarvelo_text_rules/src/evolution_step_text.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QStringList>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tarvelo::local_store {

namespace {

// Inner quotation marks stay unescaped, so the result is for reading, not parsing.
QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

QString orNull(const std::optional<std::int64_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Works for any T with a toString; an empty list gives "[]".
template <typename T> QString listOf(const QList<T>& items) {
    QStringList parts;
    for (const T& item : items)
        parts.append(item.toString());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Missing and null both read as empty; a number or other non-text value throws and names the key,
// and the exception passes out through fromJson.
QString textField(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::invalid_argument(std::string("evolution step field is not text: ") + key);
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString WordRow::toString() const {
    // All values go into one arg call, so a word that itself contains "%2" is printed as it is,
    // not filled in.
    return QStringLiteral("WordRow(clientRowId: %1, surfaceUnit: %2, normalizedUnit: %3, "
                          "targetLanguage: %4, isPhrase: %5, deletedAt: %6, claimed: %7, "
                          "contextCount: %8)")
        .arg(quoted(clientRowId), quoted(surfaceUnit), quoted(normalizedUnit), targetLanguage,
             flag(isPhrase), orNull(deletedAt), flag(claimed), QString::number(contextCount));
}

QString ContextRow::toString() const {
    // The span prints half-open: start 3 and end 7 give "[3, 7)".
    return QStringLiteral("ContextRow(clientRowId: %1, wordClientRowId: %2, span: [%3, %4), "
                          "contextLanguage: %5)")
        .arg(clientRowId, wordClientRowId, orNull(spanStart), orNull(spanEnd),
             orNull(contextLanguage));
}

QString LocalSense::toString() const {
    // Quoting only a present pos keeps the text "null" apart from an absent one.
    return QStringLiteral("LocalSense(pos: %1, gloss: %2)")
        .arg(pos ? quoted(*pos) : QStringLiteral("null"), quoted(gloss));
}

QString LocalReading::toString() const {
    return QStringLiteral("LocalReading(ipaUs: %1, ipaUk: %2, senses: %3)")
        .arg(quoted(ipaUs), quoted(ipaUk), listOf(senses));
}

LocalEvolutionStep LocalEvolutionStep::fromJson(const nlohmann::ordered_json& value) {
    if (value.is_object())
        return {text_rules::trimWhiteSpace(textField(value, "title")),
                text_rules::trimWhiteSpace(textField(value, "text"))};
    if (!value.is_string())
        return {};
    const text_rules::TitledText step =
        text_rules::splitEvolutionStepText(QString::fromStdString(value.get<std::string>()));
    return {step.title, step.text};
}

nlohmann::ordered_json LocalEvolutionStep::toJson() const {
    // ordered_json keeps title ahead of text in the output.
    return {{"title", title.toStdString()}, {"text", text.toStdString()}};
}

QString LocalEvolutionStep::toString() const {
    return QStringLiteral("LocalEvolutionStep(title: %1, text: %2)")
        .arg(quoted(title), quoted(text));
}

bool LocalOrigin::hasAny() const {
    if (!core.isEmpty())
        return true;
    for (const LocalEvolutionStep& step : evolution) {
        // A list of wholly empty steps counts as nothing; one step with only a title is enough.
        if (!step.isEmpty())
            return true;
    }
    return false;
}

QString LocalOrigin::toString() const {
    return QStringLiteral("LocalOrigin(core: %1, evolution: %2)")
        .arg(quoted(core), listOf(evolution));
}

QString LocalExplanation::toString() const {
    return QStringLiteral("LocalExplanation(summary: %1, origin: %2, readings: %3)")
        .arg(quoted(summary), origin ? origin->toString() : QStringLiteral("null"),
             listOf(readings));
}

} // namespace tarvelo::local_store
