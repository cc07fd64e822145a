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

    enum class Kind {
        // The words not yet handed to an account, searchable.
        signedOut,
        // Signed in, in place of the account's words: all those kept here for it, each read
        // with its sentences; only the whole book ("") is listed.
        standIns,
    };

    LocalListing(std::shared_ptr<LocalWordBook> book, Kind kind);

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
    Kind _kind;
    // The whole book and the latest query.
    Query _all;
    Query _search;
    QHash<QString, MutableEntry> _made;
};

} // namespace tarvelo::app_core
