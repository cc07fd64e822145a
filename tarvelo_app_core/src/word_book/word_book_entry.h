#pragma once

#include "tarvelo_api/src/context.h"
#include "tarvelo_api/src/explanation.h"
#include "tarvelo_api/src/word.h"
#include "tarvelo_local_store/src/rows.h"

#include <QtGlobal>
#include <optional>
#include <vector>

namespace tarvelo::app_core {

// The state of the Word Book list.
enum class WordBookPhase { loading, loaded, empty, error };

// The state of a word's explanation in its detail view.
enum class DetailMeaningStatus { idle, loading, ready, unsupported, unavailable };

// How an in-sentence explanation ended.
enum class ContextExplainOutcome { ready, failed, offline };

// One word of the Word Book with its detail state. Owned and changed by the Word Book
// controller only; screens read it.
struct WordBookEntry {
    explicit WordBookEntry(api::Word word);

    api::Word word;
    // The word's units folded for search (local_store::searchTextOf).
    QString searchText;
    // As loaded: newest first from the local store, in the backend's order online.
    std::vector<api::ContextView> contexts;
    // A context fetch has finished, whether it worked or not.
    bool contextsLoaded = false;
    // A fetch for the list row's sentence is running.
    bool contextsLoading = false;
    // The last context fetch failed; `contexts` is then empty.
    bool contextsFailed = false;
    bool detailLoaded = false;
    bool detailLoading = false;
    // Set only while the status is ready.
    std::optional<api::WordExplanation> explanation;
    DetailMeaningStatus meaningStatus = DetailMeaningStatus::idle;
    // Milliseconds since 1970; set while the entry is in the recently deleted list.
    std::optional<qint64> deletedAt;

    // The first context, none when there is none.
    std::optional<api::ContextView> latestContext() const;
};

// A local word as the Word Book shows it: the client row id becomes the word id.
api::Word wordFromRow(const local_store::WordRow& row);
// A local context as the Word Book shows it; a missing text becomes "".
api::ContextView contextFromRow(const local_store::ContextRow& row);

// Display order: newest first, equal times by id, the larger first.
bool displaysBefore(const api::Word& a, const api::Word& b);

} // namespace tarvelo::app_core
