/*
 * Turns anonymous local words into claim rows, each with at most one sentence as its context.
 * collectClaimRows and claimRowsForWordIds read the repository's whole anonymous list, put it
 * oldest first and build the rows through claimRowFor, while owedClaimRows fetches the owed
 * identifiers and leaves the rest to claimRowsForWordIds. Nothing here marks a row as claimed, so
 * asking again gives the same rows until the store changes.
 */
#include "tarvelo/src/capture_flow/claim_rows.h"

#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/overlay_context_preview_controller.h"

#include <algorithm>

namespace tarvelo {

api::ClaimRow claimRowFor(CaptureRepository& repository, const local_store::WordRow& row,
                          const OverlayContextPreviewController* preview) {
    api::ClaimRow claim{row.clientRowId, row.surfaceUnit, row.targetLanguage, std::nullopt};
    const QList<local_store::ContextRow> contexts = repository.contextsFor(row.clientRowId);
    if (contexts.isEmpty())
        return claim;
    const local_store::ContextRow& newest = contexts.first();
    // A context without text is left out, but the word itself still gets its row.
    if (!newest.contextText || newest.contextText->isEmpty())
        return claim;
    api::ClaimContext context{*newest.contextText, newest.contextLanguage, newest.spanStart,
                              newest.spanEnd, std::nullopt};
    if (preview)
        context.previewHandle = preview->adoptableHandleFor(*newest.contextText, row.surfaceUnit);
    claim.context = context;
    return claim;
}

namespace {

// The account dates each word it creates as it takes it, so the oldest goes first and the
// Word Book keeps the order the words were captured in.
QList<local_store::WordRow> oldestFirst(QList<local_store::WordRow> rows) {
    // anonymousWords() answers newest first, so a plain reversal is enough: words saved as 1, 2, 3
    // arrive as 3, 2, 1 and leave as 1, 2, 3.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

} // namespace

std::vector<api::ClaimRow> collectClaimRows(CaptureRepository& repository) {
    std::vector<api::ClaimRow> rows;
    for (const local_store::WordRow& row : oldestFirst(repository.anonymousWords()))
        rows.push_back(claimRowFor(repository, row, nullptr));
    return rows;
}

std::vector<api::ClaimRow> claimRowsForWordIds(CaptureRepository& repository,
                                               const QSet<QString>& ids,
                                               const OverlayContextPreviewController* preview) {
    std::vector<api::ClaimRow> rows;
    // Filtering the ordered list instead of looping over the ids keeps the order; an id that is no
    // longer anonymous yields no row.
    for (const local_store::WordRow& row : oldestFirst(repository.anonymousWords()))
        if (ids.contains(row.clientRowId))
            rows.push_back(claimRowFor(repository, row, preview));
    return rows;
}

std::vector<api::ClaimRow> owedClaimRows(CaptureRepository& repository, const QString& accountId) {
    const QStringList owed = repository.owedClaims(accountId);
    return claimRowsForWordIds(repository, QSet<QString>(owed.begin(), owed.end()), nullptr);
}

} // namespace tarvelo
