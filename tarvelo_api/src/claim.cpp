/*
 * Converts the rows of a claim and the answers to them between JSON and structs, and cuts a long
 * list of rows into requests. A row carries its sentence as a nested object, read and written by
 * ClaimContext. Rows use snake_case keys and results use camelCase ones, so the two sets of names
 * must not be mixed.
 */
#include "tarvelo_api/src/claim.h"

#include <algorithm>
#include <iterator>

namespace tarvelo::api {

using namespace json_read;

Json ClaimContext::toJson() const {
    Json json{{"text", toUtf8(text)}};
    // An unset value leaves its key out altogether; null is not written here.
    if (contextLanguage)
        json["context_language"] = toUtf8(*contextLanguage);
    if (spanStart)
        json["span_start"] = *spanStart;
    if (spanEnd)
        json["span_end"] = *spanEnd;
    if (previewHandle)
        json["preview_handle"] = toUtf8(*previewHandle);
    return json;
}

ClaimContext ClaimContext::fromJson(const Json& object) {
    // The values are matched to the fields by position. They must stay in the struct's order:
    // spanStart and spanEnd have the same type, so swapping them would still compile.
    return {requiredString(object, "text"), optionalString(object, "context_language"),
            optionalInteger(object, "span_start"), optionalInteger(object, "span_end"),
            optionalString(object, "preview_handle")};
}

ClaimRow ClaimRow::fromJson(const Json& object) {
    ClaimRow row;
    row.clientRowId = requiredString(object, "client_row_id");
    row.surfaceUnit = requiredString(object, "surface_unit");
    row.targetLanguage = requiredString(object, "target_language");
    if (const Json* context = optionalObject(object, "context"))
        row.context = ClaimContext::fromJson(*context);
    return row;
}

Json ClaimRow::toJson() const {
    Json json{{"client_row_id", toUtf8(clientRowId)},
              {"surface_unit", toUtf8(surfaceUnit)},
              {"target_language", toUtf8(targetLanguage)}};
    if (context)
        json["context"] = context->toJson();
    return json;
}

ClaimResult ClaimResult::fromJson(const Json& object) {
    ClaimResult result;
    result.clientRowId = requiredString(object, "clientRowId");
    result.status = requiredString(object, "status");
    result.wordId = optionalString(object, "wordId");
    // Keeps three states apart: true, false and not told. Without this test, a missing or null key
    // would become the helper's default of false.
    if (object.contains("contextStored") && !object["contextStored"].is_null())
        result.contextStored = optionalBool(object, "contextStored", false);
    return result;
}

Json ClaimResult::toJson() const {
    Json json{{"clientRowId", toUtf8(clientRowId)},
              {"status", toUtf8(status)},
              {"wordId", orNull(wordId)}};
    if (contextStored)
        json["contextStored"] = *contextStored;
    return json;
}

// Takes the rows by value so that their strings can be moved into the batches. With 1200 rows and
// a size of 500 the ranges are 0 to 500, 500 to 1000 and 1000 to 1200, the ends excluded. No rows
// give no batches. The size must be at least 1, because the loop advances by it.
std::vector<std::vector<ClaimRow>> claimBatches(std::vector<ClaimRow> rows, std::size_t batchSize) {
    std::vector<std::vector<ClaimRow>> batches;
    for (std::size_t start = 0; start < rows.size(); start += batchSize) {
        const std::size_t end = std::min(rows.size(), start + batchSize);
        batches.emplace_back(std::make_move_iterator(rows.begin() + start),
                             std::make_move_iterator(rows.begin() + end));
    }
    return batches;
}

} // namespace tarvelo::api
