#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvelo::api {

// Bodies keep the key order in which they are written.
using Json = nlohmann::ordered_json;

// An answer without the shape a record needs (a missing required key, a wrong type).
// Callers treat it like any other failure that is not an ApiException.
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer's text as JSON; nothing when it is not JSON or nests deeper than any record
// does (text_rules::kJsonNestingLimit), so a too-deep answer is a malformed one.
std::optional<Json> parseDocument(const std::string& utf8);

// The reading rules every record follows. `object` must be a JSON object, else each
// helper throws FormatException; so does a present key of the wrong type.
namespace json_read {

const Json& requireObject(const Json& value, const char* what);
QString requiredString(const Json& object, const char* key);
// A string or null; missing → nullopt.
std::optional<QString> optionalString(const Json& object, const char* key);
// Any JSON number, truncated to an integer.
qint64 requiredInteger(const Json& object, const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);
double requiredReal(const Json& object, const char* key);
// A boolean as it is, a number as "not 0", anything else (missing too) false.
bool flag(const Json& object, const char* key);
// A boolean or null; missing or null → `fallback`.
bool optionalBool(const Json& object, const char* key, bool fallback);
// A JSON object, or nullptr when missing or null.
const Json* optionalObject(const Json& object, const char* key);
// The string at `key` when it is one; anything else (for enumeration tables) nullopt.
std::optional<QString> enumWire(const Json& object, const char* key);

// A list (null or missing → empty) whose elements are objects read by R::fromJson.
template <typename R> std::vector<R> listOf(const Json& object, const char* key) {
    std::vector<R> items;
    requireObject(object, key);
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return items;
    if (!found->is_array())
        throw FormatException(std::string("\"") + key + "\" is not a list");
    items.reserve(found->size());
    for (const Json& element : *found)
        items.push_back(R::fromJson(requireObject(element, key)));
    return items;
}

} // namespace json_read

inline std::string toUtf8(const QString& text) {
    return text.toStdString();
}

// Text read elsewhere (a database row) as the records hold it.
inline std::optional<QString> optionalQString(const std::optional<std::string>& text) {
    return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
}

// Writing: an optional value as itself, or JSON null.
inline Json orNull(const std::optional<QString>& text) {
    return text ? Json(toUtf8(*text)) : Json(nullptr);
}
inline Json orNull(const std::optional<qint64>& number) {
    return number ? Json(*number) : Json(nullptr);
}

} // namespace tarvelo::api
