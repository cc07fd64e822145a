/*
 * Serves local words by index from counts and pages cached in memory. count and at pick their
 * cache through queryFor, and whatever it lacks is read from the store on demand. The pages share
 * their entries with _made, which invalidate leaves alone, so a caller's pointer still names the
 * same word after a refresh.
 */
#include "tarvelo_app_core/src/word_book/local_listing.h"

namespace tarvelo::app_core {

LocalListing::LocalListing(std::shared_ptr<LocalWordBook> book, Kind kind)
    : _book(std::move(book))
    , _kind(kind) {}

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
        query.count = _kind == Kind::standIns ? _book->keptCount() : _book->count(folded);
    return *query.count;
}

LocalListing::MutableEntry LocalListing::at(const QString& folded, int index) {
    if (index < 0)
        return nullptr;
    Query& query = queryFor(folded);
    // With 100 rows a page, index 250 is row 50 of page 2, read from offset 200. A page past the
    // end is cached empty, and the bounds check below turns it into null.
    const int page = index / kPageSize;
    auto found = query.pages.find(page);
    if (found == query.pages.end()) {
        std::vector<MutableEntry> entries;
        const QList<local_store::WordRow> rows =
            _kind == Kind::standIns ? _book->keptWords(page * kPageSize, kPageSize)
                                    : _book->words(folded, page * kPageSize, kPageSize);
        for (const local_store::WordRow& row : rows)
            entries.push_back(entryFor(row));
        found = query.pages.insert(page, std::move(entries));
    }
    const std::size_t offset = std::size_t(index % kPageSize);
    return offset < found->size() ? (*found)[offset] : nullptr;
}

LocalListing::MutableEntry LocalListing::entryFor(const local_store::WordRow& row) {
    // An unknown id inserts a null pointer here. If building the entry throws, that null stays and
    // the next call tries again.
    MutableEntry& entry = _made[row.clientRowId];
    if (entry)
        return entry;
    auto made = std::make_shared<WordBookEntry>(wordFromRow(row));
    if (_kind == Kind::standIns) {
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
