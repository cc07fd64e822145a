/*
 * Builds Word Book entries and converts local store rows into the API types they hold, so local
 * and backend words share one entry type and one display order.
 */
#include "tarvelo_app_core/src/word_book/word_book_entry.h"

#include "tarvelo_local_store/src/search_fold.h"

namespace tarvelo::app_core {

// The parameter is moved into the member first, so the folding reads `this->word`; `word` must
// stay declared before `searchText`.
WordBookEntry::WordBookEntry(api::Word word)
    : word(std::move(word))
    , searchText(local_store::searchTextOf(this->word.surfaceUnit, this->word.normalizedUnit)) {}

std::optional<api::ContextView> WordBookEntry::latestContext() const {
    if (contexts.empty())
        return std::nullopt;
    return contexts.front();
}

api::Word wordFromRow(const local_store::WordRow& row) {
    api::Word word;
    word.id = row.clientRowId;
    word.targetLanguage = row.targetLanguage;
    word.surfaceUnit = row.surfaceUnit;
    word.normalizedUnit = row.normalizedUnit;
    word.isPhrase = row.isPhrase;
    // Set to a constant, not read from the row.
    word.explanationState = api::ExplanationState::pending;
    word.createdAt = row.createdAt;
    word.deletedAt = row.deletedAt;
    return word;
}

api::ContextView contextFromRow(const local_store::ContextRow& row) {
    api::ContextView context;
    context.id = row.clientRowId;
    context.wordId = row.wordClientRowId;
    context.contextLanguage = row.contextLanguage;
    context.contextText = row.contextText.value_or(QString());
    context.spanStart = row.spanStart;
    context.spanEnd = row.spanEnd;
    context.createdAt = row.createdAt;
    return context;
}

bool displaysBefore(const api::Word& a, const api::Word& b) {
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    // Ids break ties: at equal times "b" precedes "a". Equal ids give false, as a sort's strict
    // ordering needs.
    return a.id > b.id;
}

} // namespace tarvelo::app_core
