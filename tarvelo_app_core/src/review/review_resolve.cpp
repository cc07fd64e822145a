/*
 * Turns backend answers into what a card shows, without state or requests: an explanation answer
 * becomes a status with or without its explanation, a list of sentences its last entry.
 */
#include "tarvelo_app_core/src/review/review_resolve.h"

namespace tarvelo::app_core {

ResolvedMeaning resolveMeaning(const api::ExplainResult& result) {
    // Tested first, so this status holds even when the answer carries an explanation.
    if (result.status == api::ExplainStatus::languageUnsupported)
        return {MeaningStatus::unsupported, std::nullopt};
    if (!result.explanation || result.explanation->senses().empty())
        return {MeaningStatus::unavailable, std::nullopt};
    return {MeaningStatus::ready, result.explanation};
}

std::optional<api::ContextView> pickLatestContext(const std::vector<api::ContextView>& contexts) {
    if (contexts.empty())
        return std::nullopt;
    return contexts.back();
}

} // namespace tarvelo::app_core
