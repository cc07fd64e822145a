/*
 * Copies a lexicon entry field by field into the wire record, turning UTF-8 strings into QStrings.
 * Evolution steps, readings and senses keep the entry's order, and an entry without an origin
 * leaves the record's origin unset.
 */
#include "backend/routes/src/explanation_records.h"

namespace tarvelo::backend::routes {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

api::WordExplanation explanationRecord(const lexicon::LexEntry& entry) {
    api::WordExplanation record;
    record.summary = text(entry.summary);
    if (entry.origin) {
        api::WordOrigin origin;
        origin.core = text(entry.origin->core);
        // Each step is handed over as a JSON string, not an object, so splitting it into title and
        // text stays with fromJson.
        for (const std::string& step : entry.origin->evolution)
            origin.evolution.push_back(api::WordEvolutionStep::fromJson(api::Json(step)));
        record.origin = std::move(origin);
    }
    for (const lexicon::LexReading& reading : entry.readings) {
        api::Reading wire{text(reading.ipaUs), text(reading.ipaUk), {}};
        for (const lexicon::LexSense& sense : reading.senses)
            wire.senses.push_back({text(sense.pos), text(sense.gloss)});
        record.readings.push_back(std::move(wire));
    }
    return record;
}

} // namespace tarvelo::backend::routes
