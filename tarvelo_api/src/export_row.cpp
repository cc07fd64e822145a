#include "tarvelo_api/src/export_row.h"

namespace tarvelo::api {

using namespace json_read;

ExportRow ExportRow::fromJson(const Json& object) {
    const auto text = [&](const char* key) {
        return optionalString(object, key).value_or(QString());
    };
    return {text("word"), text("context"), text("contextLanguage"), text("definition"),
            text("targetLanguage")};
}

} // namespace tarvelo::api
