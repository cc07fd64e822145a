#include "tarvelo_app_core/src/word_book/local_listing.h"

namespace tarvelo::app_core {

LocalListing::LocalListing(std::shared_ptr<LocalWordBook> book, bool withContexts)
    : _book(std::move(book))
    , _withContexts(withContexts) {}

LocalListing::Query& LocalListing::queryFor(const QString& folded) {
    if (folded.isEmpty())
        return _all;
    if (_search.folded != folded)
        _search = Query{folded, std::nullopt, {}};
    return _search;
}

int LocalListing::count(const QString& folded) {
    Query& query = queryFor(folded);
    if (!query.count)
        query.count = _book->count(folded);
    return *query.count;
}

LocalListing::MutableEntry LocalListing::at(const QString& folded, int index) {
    if (index < 0)
        return nullptr;
    Query& query = queryFor(folded);
    const int page = index / kPageSize;
    auto found = query.pages.find(page);
    if (found == query.pages.end()) {
        std::vector<MutableEntry> entries;
        for (const local_store::WordRow& row : _book->words(folded, page * kPageSize, kPageSize))
            entries.push_back(entryFor(row));
        found = query.pages.insert(page, std::move(entries));
    }
    const std::size_t offset = std::size_t(index % kPageSize);
    return offset < found->size() ? (*found)[offset] : nullptr;
}

LocalListing::MutableEntry LocalListing::entryFor(const local_store::WordRow& row) {
    MutableEntry& entry = _made[row.clientRowId];
    if (entry)
        return entry;
    auto made = std::make_shared<WordBookEntry>(wordFromRow(row));
    if (_withContexts) {
        for (const local_store::ContextRow& context : _book->contexts(row.clientRowId))
            made->contexts.push_back(contextFromRow(context));
        made->contextsLoaded = true;
    }
    entry = made;
    return entry;
}

LocalListing::MutableEntry LocalListing::find(const QString& wordId) const {
    return _made.value(wordId);
}

void LocalListing::invalidate() {
    _all = Query{};
    _search = Query{_search.folded, std::nullopt, {}};
}

} // namespace tarvelo::app_core
