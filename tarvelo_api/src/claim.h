#pragma once

#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace tarvelo::api {

// The sentence a claimed word was saved with.
struct ClaimContext {
    QString text;
    std::optional<QString> contextLanguage;
    // The unit's UTF-16 position in `text`.
    std::optional<qint64> spanStart;
    std::optional<qint64> spanEnd;
    // The in-sentence preview shown for this capture, if any.
    std::optional<QString> previewHandle;

    // "text" first, then each other key only when set.
    Json toJson() const;
    static ClaimContext fromJson(const Json& object);
};

// One local word offered to the account.
struct ClaimRow {
    QString clientRowId;
    QString surfaceUnit;
    QString targetLanguage;
    std::optional<ClaimContext> context;

    Json toJson() const;
    static ClaimRow fromJson(const Json& object);
};

// The backend's verdict on one claimed row; accepted exactly when `wordId` is set.
struct ClaimResult {
    QString clientRowId;
    QString status;
    std::optional<QString> wordId;
    std::optional<bool> contextStored;

    static ClaimResult fromJson(const Json& object);
    // "contextStored" only when set.
    Json toJson() const;
    bool accepted() const { return wordId.has_value(); }
};

// The backend takes at most this many rows in one claim.
inline constexpr std::size_t kMaxClaimBatch = 500;

// `rows` in order, cut into batches of at most `batchSize` (the last holds the rest).
std::vector<std::vector<ClaimRow>> claimBatches(std::vector<ClaimRow> rows,
                                                std::size_t batchSize = kMaxClaimBatch);

} // namespace tarvelo::api
