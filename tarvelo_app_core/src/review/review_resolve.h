#pragma once

#include "tarvelo_api/src/context.h"
#include "tarvelo_api/src/explanation.h"

#include <optional>
#include <vector>

namespace tarvelo::app_core {

// The state of a card's explanation.
enum class MeaningStatus { loading, ready, unsupported, unavailable };

struct ResolvedMeaning {
    MeaningStatus status = MeaningStatus::unavailable;
    // Set only when the status is ready.
    std::optional<api::WordExplanation> explanation;
};

// What an explanation answer lets a card show: unsupported for a language the backend does
// not explain, unavailable when there is no explanation or none of its readings holds a
// sense, otherwise ready with the explanation.
ResolvedMeaning resolveMeaning(const api::ExplainResult& result);

// The sentence a card shows: the last one the backend lists, none when it lists none.
std::optional<api::ContextView> pickLatestContext(const std::vector<api::ContextView>& contexts);

} // namespace tarvelo::app_core
