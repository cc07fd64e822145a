/*
 * Reads and writes one export row as JSON, with an absent value held as empty text and written
 * back as "" rather than null.
 */
#include "tarvelo_api/src/export_row.h"

namespace tarvelo::api {

using namespace json_read;

ExportRow ExportRow::fromJson(const Json& object) {
    const auto text = [&](const char* key) {
        return optionalString(object, key).value_or(QString());
    };
    // Filled by position, so this order must match the struct's fields.
    return {text("word"), text("context"), text("contextLanguage"), text("definition"),
            text("targetLanguage")};
}

Json ExportRow::toJson() const {
    return Json{{"word", toUtf8(word)},
                {"context", toUtf8(context)},
                {"contextLanguage", toUtf8(contextLanguage)},
                {"definition", toUtf8(definition)},
                {"targetLanguage", toUtf8(targetLanguage)}};
}

} // namespace tarvelo::api
