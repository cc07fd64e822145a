#pragma once

#include "tarvelo_api/src/claim.h"
#include "tarvelo_local_store/src/rows.h"

#include <QSet>
#include <QString>
#include <vector>

namespace tarvelo {

class CaptureRepository;
class OverlayContextPreviewController;

// Local words as claim rows for the sign-in controller. Synchronous over the local store;
// its failures (sqlite::Error) pass to the caller.

// The row with its newest non-empty context, if any. With a preview controller, the
// context carries the handle of the overlay's preview when that was for this very
// sentence and unit.
api::ClaimRow claimRowFor(CaptureRepository& repository, const local_store::WordRow& row,
                          const OverlayContextPreviewController* preview);

// Every anonymous local word, oldest first, without preview handles.
std::vector<api::ClaimRow> collectClaimRows(CaptureRepository& repository);

// The anonymous words among `ids`, oldest first, with the overlay's preview handle where it
// fits.
std::vector<api::ClaimRow> claimRowsForWordIds(CaptureRepository& repository,
                                               const QSet<QString>& ids,
                                               const OverlayContextPreviewController* preview);

// The anonymous words an earlier claim for `accountId` still owes, oldest first.
std::vector<api::ClaimRow> owedClaimRows(CaptureRepository& repository, const QString& accountId);

} // namespace tarvelo
