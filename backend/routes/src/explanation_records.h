#pragma once

#include "backend/lexicon/src/lexicon_entry.h"
#include "tarvelo_api/src/explanation.h"

namespace tarvelo::backend::routes {

// The lexicon's entry as the wire record the app reads; "Language — form" steps become
// titled steps.
api::WordExplanation explanationRecord(const lexicon::LexEntry& entry);

} // namespace tarvelo::backend::routes
