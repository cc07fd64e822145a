#pragma once

#include "backend/scheduling/tests/review_sequences.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvelo::scheduling::testing {

struct ReferenceRun {
    // The reference's own name for itself and the model it implements.
    QString version;
    // The card after each review, per sequence.
    std::vector<std::vector<Card>> cards;
};

// Where the reference scheduler is installed, or nothing with the reason it is missing.
struct ReferenceInstall {
    QString node;
    QString script;
    std::optional<QString> missing;
};
ReferenceInstall findReference();

// Runs the sequences through ts-fsrs under node with the same parameters. Fails the test (and
// returns nothing) when node fails or answers in another shape.
std::optional<ReferenceRun> runReference(const ReferenceInstall& install,
                                         const std::vector<Parameters>& parameterSets,
                                         const std::vector<ReviewSequence>& sequences);

} // namespace tarvelo::scheduling::testing
