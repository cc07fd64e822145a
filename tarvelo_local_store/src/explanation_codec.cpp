/*
 * Turns readings and origins into JSON text for the explanation cache and back. Encoding builds an
 * ordered JSON tree and dumps it; decoding parses the text, then walks it from list to reading to
 * sense with helpers that tell an absent member from one of the wrong kind. Decoding is all or
 * nothing: one bad item makes the whole text decode to none.
 */
#include "tarvelo_local_store/src/explanation_codec.h"

#include <nlohmann/json.hpp>

namespace tarvelo::local_store {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A text member: missing or null reads as empty; another kind is a decoding failure.
std::optional<QString> textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QString();
    if (!it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A list member: missing or null reads as empty; another kind is a decoding failure.
const Json* listMember(const Json& object, const char* key) {
    // Static, so the pointer returned for an absent list stays valid after the call. The other
    // pointer leads into object, which must outlive its use.
    static const Json kEmpty = Json::array();
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return &kEmpty;
    return it->is_array() ? &*it : nullptr;
}

std::optional<LocalSense> decodeSense(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    LocalSense sense;
    // An absent or null pos stays unset, unlike gloss, where the same input becomes an empty text.
    if (const auto pos = value.find("pos"); pos != value.end() && !pos->is_null()) {
        if (!pos->is_string())
            return std::nullopt;
        sense.pos = QString::fromStdString(pos->get<std::string>());
    }
    const std::optional<QString> gloss = textMember(value, "gloss");
    if (!gloss)
        return std::nullopt;
    sense.gloss = *gloss;
    return sense;
}

std::optional<LocalReading> decodeReading(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> ipaUs = textMember(value, "ipaUs");
    const std::optional<QString> ipaUk = textMember(value, "ipaUk");
    const Json* senses = listMember(value, "senses");
    if (!ipaUs || !ipaUk || !senses)
        return std::nullopt;
    LocalReading reading{*ipaUs, *ipaUk, {}};
    for (const Json& item : *senses) {
        std::optional<LocalSense> sense = decodeSense(item);
        if (!sense)
            return std::nullopt;
        reading.senses.append(std::move(*sense));
    }
    return reading;
}

} // namespace

QString encodeReadings(const QList<LocalReading>& readings) {
    Json list = Json::array();
    for (const LocalReading& reading : readings) {
        Json senses = Json::array();
        for (const LocalSense& sense : reading.senses) {
            // An unset pos is written as null and an empty one as "", so decodeSense can tell them
            // apart. Both branches are Json to give the conditional a single type.
            senses.push_back({{"pos", sense.pos ? Json(utf8(*sense.pos)) : Json(nullptr)},
                              {"gloss", utf8(sense.gloss)}});
        }
        list.push_back(
            {{"ipaUs", utf8(reading.ipaUs)}, {"ipaUk", utf8(reading.ipaUk)}, {"senses", senses}});
    }
    // No readings give "[]", not an empty text, which decodeReadings would refuse.
    return QString::fromStdString(list.dump());
}

QString encodeOrigin(const std::optional<LocalOrigin>& origin) {
    if (!origin || !origin->hasAny())
        return QString();
    Json evolution = Json::array();
    for (const LocalEvolutionStep& step : origin->evolution)
        evolution.push_back(step.toJson());
    const Json object = {{"core", utf8(origin->core)}, {"evolution", evolution}};
    return QString::fromStdString(object.dump());
}

std::optional<QList<LocalReading>> decodeReadings(const QString& text) {
    // With exceptions turned off, malformed or empty text parses to a discarded value, which is no
    // array and so fails the check below.
    const Json list = Json::parse(utf8(text), nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    QList<LocalReading> readings;
    for (const Json& item : list) {
        std::optional<LocalReading> reading = decodeReading(item);
        if (!reading)
            return std::nullopt;
        readings.append(std::move(*reading));
    }
    return readings;
}

std::optional<LocalOrigin> decodeOrigin(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const Json object = Json::parse(utf8(text), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const std::optional<QString> core = textMember(object, "core");
    const Json* evolution = listMember(object, "evolution");
    if (!core || !evolution)
        return std::nullopt;
    LocalOrigin origin{*core, {}};
    // A step refused with std::invalid_argument becomes none here, like the other decoding
    // failures.
    try {
        for (const Json& item : *evolution)
            origin.evolution.append(LocalEvolutionStep::fromJson(item));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    // "{}" gets this far with an empty core and no steps, so the test encodeOrigin makes before
    // writing is made again after reading.
    if (!origin.hasAny())
        return std::nullopt;
    return origin;
}

} // namespace tarvelo::local_store
