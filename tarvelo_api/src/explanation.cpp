/*
 * Reads a word's explanation from JSON and writes it back, each type handing its nested parts to
 * their own fromJson and toJson: result, explanation, then origin with its steps and readings with
 * their senses. Many absent texts become empty strings, while an absent origin or explanation
 * stays none and is left out again when written. The remaining methods answer questions about what
 * was read.
 */
#include "tarvelo_api/src/explanation.h"

#include "tarvelo_text_rules/src/evolution_step_text.h"
#include "tarvelo_text_rules/src/white_space.h"

namespace tarvelo::api {

using namespace json_read;

WordSense WordSense::fromJson(const Json& object) {
    return {optionalString(object, "pos"), requiredString(object, "gloss")};
}

Json WordSense::toJson() const {
    return Json{{"pos", orNull(pos)}, {"gloss", toUtf8(gloss)}};
}

Reading Reading::fromJson(const Json& object) {
    Reading reading;
    // Absent and empty pronunciations become the same here, and toJson writes both as "".
    reading.ipaUs = optionalString(object, "ipaUs").value_or(QString());
    reading.ipaUk = optionalString(object, "ipaUk").value_or(QString());
    reading.senses = listOf<WordSense>(object, "senses");
    return reading;
}

Json Reading::toJson() const {
    Json list = Json::array();
    for (const WordSense& sense : senses)
        list.push_back(sense.toJson());
    return Json{{"ipaUs", toUtf8(ipaUs)}, {"ipaUk", toUtf8(ipaUk)}, {"senses", std::move(list)}};
}

WordEvolutionStep WordEvolutionStep::fromJson(const Json& value) {
    if (value.is_object()) {
        // Trimmed so that a title or text of white space alone counts as empty in isEmpty.
        return {text_rules::trimWhiteSpace(optionalString(value, "title").value_or(QString())),
                text_rules::trimWhiteSpace(optionalString(value, "text").value_or(QString()))};
    }
    if (!value.is_string())
        return {};
    // The string form is split once, on reading; toJson writes the object form, so a step read
    // from a string does not return to one.
    const text_rules::TitledText step =
        text_rules::splitEvolutionStepText(QString::fromStdString(value.get<std::string>()));
    return {step.title, step.text};
}

Json WordEvolutionStep::toJson() const {
    return Json{{"title", toUtf8(title)}, {"text", toUtf8(text)}};
}

WordOrigin WordOrigin::fromJson(const Json& object) {
    WordOrigin origin;
    origin.core = optionalString(object, "core").value_or(QString());
    const auto found = object.find("evolution");
    if (found != object.end() && !found->is_null()) {
        // Null or a missing key means no steps, but any other value that is not a list fails the
        // whole reading.
        if (!found->is_array())
            throw FormatException("\"evolution\" is not a list");
        // Empty steps are kept, so positions match the backend's list; hasAny is what looks past
        // them.
        for (const Json& element : *found)
            origin.evolution.push_back(WordEvolutionStep::fromJson(element));
    }
    return origin;
}

Json WordOrigin::toJson() const {
    Json steps = Json::array();
    for (const WordEvolutionStep& step : evolution)
        steps.push_back(step.toJson());
    return Json{{"core", toUtf8(core)}, {"evolution", std::move(steps)}};
}

// An origin can be present and still hold nothing to show: an empty core with one empty step gives
// false.
bool WordOrigin::hasAny() const {
    if (!core.isEmpty())
        return true;
    for (const WordEvolutionStep& step : evolution) {
        if (!step.isEmpty())
            return true;
    }
    return false;
}

WordExplanation WordExplanation::fromJson(const Json& object) {
    WordExplanation explanation;
    explanation.summary = optionalString(object, "summary").value_or(QString());
    if (const Json* origin = optionalObject(object, "origin"))
        explanation.origin = WordOrigin::fromJson(*origin);
    explanation.readings = listOf<Reading>(object, "readings");
    return explanation;
}

Json WordExplanation::toJson() const {
    Json json{{"summary", toUtf8(summary)}};
    if (origin)
        json["origin"] = origin->toJson();
    Json list = Json::array();
    for (const Reading& reading : readings)
        list.push_back(reading.toJson());
    json["readings"] = std::move(list);
    return json;
}

std::vector<WordSense> WordExplanation::senses() const {
    std::vector<WordSense> all;
    // Two readings with two senses and one give a list of three, in which the boundary between the
    // readings is no longer visible.
    for (const Reading& reading : readings)
        all.insert(all.end(), reading.senses.begin(), reading.senses.end());
    return all;
}

std::optional<WordSense> WordExplanation::primarySense() const {
    // Both checks must precede the front() calls, which are undefined on an empty vector.
    if (readings.empty() || readings.front().senses.empty())
        return std::nullopt;
    return readings.front().senses.front();
}

ExplainResult ExplainResult::fromJson(const Json& object) {
    ExplainResult result;
    result.status = explainStatusFromWire(enumWire(object, "status"));
    // Read whatever the status says, so the status alone does not tell whether an explanation is
    // held.
    if (const Json* explanation = optionalObject(object, "explanation"))
        result.explanation = WordExplanation::fromJson(*explanation);
    return result;
}

Json ExplainResult::toJson() const {
    Json json{{"status", toUtf8(toWire(status))}};
    if (explanation)
        json["explanation"] = explanation->toJson();
    return json;
}

} // namespace tarvelo::api
