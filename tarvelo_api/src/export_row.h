#pragma once

#include "tarvelo_api/src/json_read.h"

#include <QString>

namespace tarvelo::api {

// One row of the JSON export; every field is empty when the backend gives none.
struct ExportRow {
    QString word;
    QString context;
    QString contextLanguage;
    QString definition;
    QString targetLanguage;

    static ExportRow fromJson(const Json& object);
    Json toJson() const;
};

} // namespace tarvelo::api
