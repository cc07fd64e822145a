#pragma once

#include "tarvelo_app_core/src/word_book/local_word_book.h"
#include "tarvelo_app_core/src/word_book/word_book_entry.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::app_core {

// The local words as the Word Book lists them, read from the store a page at a time: the
// counts and the pages read are kept until invalidate(), for the whole book and for one
// query. One entry per word for the listing's life, so a word's detail state stays with it
// however often its page is read again. Main thread; store failures throw.
class LocalListing {
public:
    using MutableEntry = std::shared_ptr<WordBookEntry>;

    static constexpr int kPageSize = 100;

    // With `withContexts` every entry read comes with its sentences.
    LocalListing(std::shared_ptr<LocalWordBook> book, bool withContexts);

    // How many words hold `folded` ("" for all).
    int count(const QString& folded);
    // The word at `index` among those, newest first; null past the end.
    MutableEntry at(const QString& folded, int index);
    // A word read before, listed or not; null when none was.
    MutableEntry find(const QString& wordId) const;
    // The words changed: counts and pages are read again.
    void invalidate();

private:
    struct Query {
        QString folded;
        std::optional<int> count;
        QHash<int, std::vector<MutableEntry>> pages;
    };

    Query& queryFor(const QString& folded);
    MutableEntry entryFor(const local_store::WordRow& row);

    std::shared_ptr<LocalWordBook> _book;
    bool _withContexts;
    // The whole book and the latest query.
    Query _all;
    Query _search;
    QHash<QString, MutableEntry> _made;
};

} // namespace tarvelo::app_core
