#pragma once

#include "capture_native/protocol/explanation_update.h"
#include "tarvelo/src/capture_flow/explanation_parts.h"
#include "tarvelo_api/src/explanation.h"
#include "tarvelo_local_store/src/rows.h"

namespace tarvelo {

// The ready update for `parts`: part of speech and meaning from the first sense of the first
// reading that has one, the summary unless it is empty, the origin when there is one, and
// every reading in order.
capture_native::protocol::Explanation readyExplanation(const ExplanationParts& parts);

// The backend's explanation as parts; the origin only when it holds anything.
ExplanationParts explanationParts(const api::WordExplanation& explanation);

// A cached explanation as parts, field by field, in stored order.
ExplanationParts explanationParts(const local_store::LocalExplanation& cached);

} // namespace tarvelo
