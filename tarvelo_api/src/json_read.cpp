/*
 * Parses backend text into a JSON tree and reads typed fields out of it. parseDocument reports bad
 * text by an empty result, while the field readers throw FormatException. Those readers share one
 * path: find checks that the container is an object and looks the key up, then the reader decides
 * what missing, null or wrongly typed means for it.
 */
#include "tarvelo_api/src/json_read.h"

#include "tarvelo_text_rules/src/json_nesting.h"

#include <cmath>
#include <limits>

namespace tarvelo::api {

std::optional<Json> parseDocument(const std::string& utf8) {
    // Depth is judged on the raw text, so a too-deep answer is turned away before a tree is built
    // from it.
    if (!text_rules::jsonNestingWithin(utf8))
        return std::nullopt;
    // The `false` switches parse exceptions off: bad text gives a discarded value instead, which
    // the next test turns into nullopt.
    Json value = Json::parse(utf8, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

namespace json_read {
namespace {

// Must not return: readers dereference their pointer right after the test that calls this, so
// returning would let a null pointer through.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw FormatException(std::string("\"") + key + "\" is not " + expected);
}

// The result points into `object` and lasts only while that tree lives unchanged. Null means a
// missing key; a key that holds JSON null gives a pointer to that null.
const Json* find(const Json& object, const char* key) {
    requireObject(object, key);
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

qint64 truncated(const Json& number, const char* key) {
    if (number.is_number_integer())
        return number.get<qint64>();
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            wrongType(key, "an integer in range");
        return static_cast<qint64>(value);
    }
    // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3. The bounds lie just inside the 64-bit range
    // (about 9.223e18), since casting a double beyond it is undefined; the negated test refuses
    // NaN too.
    const double value = std::trunc(number.get<double>());
    if (!(value >= -9.2e18 && value <= 9.2e18))
        wrongType(key, "an integer in range");
    return static_cast<qint64>(value);
}

} // namespace

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object())
        throw FormatException(std::string("expected a JSON object for \"") + what + "\"");
    return value;
}

QString requiredString(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_string())
        wrongType(key, "a string");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalString(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a string");
    return QString::fromStdString(value->get<std::string>());
}

qint64 requiredInteger(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_number())
        wrongType(key, "a number");
    return truncated(*value, key);
}

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        wrongType(key, "a number");
    return truncated(*value, key);
}

double requiredReal(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_number())
        wrongType(key, "a number");
    return value->get<double>();
}

// Lenient about the value, not the container: 1 and 0.5 read as true and the string "true" as
// false, where optionalBool would throw on all three.
bool flag(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    return false;
}

bool optionalBool(const Json& object, const char* key, bool fallback) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null())
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "a boolean");
    return value->get<bool>();
}

const Json* optionalObject(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null())
        return nullptr;
    if (!value->is_object())
        wrongType(key, "a JSON object");
    return value;
}

std::optional<QString> enumWire(const Json& object, const char* key) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace json_read
} // namespace tarvelo::api
