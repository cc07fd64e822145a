#pragma once

#include "tarvelo_api/src/client.h"
#include "tarvelo_app_core/src/word_book/entry_list.h"
#include "tarvelo_app_core/src/word_book/local_listing.h"
#include "tarvelo_app_core/src/word_book/local_word_book.h"
#include "tarvelo_app_core/src/word_book/word_book_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::app_core {

// The state behind every Word Book surface: the saved words, the search, the selected
// word's detail, the words deleted while the controller lives, the due count, and the
// operations on them. Signed in (the client holds a token), or without a local word book,
// everything goes to the backend; signed out with a local word book, words and contexts come
// from the local store. Explanations, context operations and exports always use the backend.
//
// Main thread only. Emits changed() synchronously after every visible change, never after
// dispose(). Deletion and restoration change the lists at once and put them back when the
// backend refuses; signed out the store is asked first, and its refusal changes nothing. The client
// must outlive every call the controller started; the controller may be destroyed while calls run
// (their answers are then dropped).
class WordBookController : public QObject {
    Q_OBJECT
public:
    using Entry = std::shared_ptr<const WordBookEntry>;

    WordBookController(api::TarveloApi& api, QString explanationLanguage,
                       std::shared_ptr<LocalWordBook> localBook = nullptr,
                       QObject* parent = nullptr);

    WordBookPhase phase() const { return _phase; }
    // The message of the error phase.
    const std::optional<QString>& error() const { return _error; }
    // The active words in display order. Signed out they are read from the local store a
    // page at a time; each list is valid until the next notification.
    const EntryList& listed() const { return _listedList; }
    // Newest deletion first.
    std::vector<Entry> recentlyDeleted() const;
    // None until the backend counted, and in local mode.
    std::optional<qint64> dueCount() const { return _dueCount; }
    const QString& query() const { return _query; }
    const std::optional<QString>& selectedId() const { return _selectedId; }
    // The client holds no session token.
    bool preLogin() const { return !_api.hasToken(); }
    // The listed entries whose surface or normalized unit contains the trimmed query, any
    // case. Worked out once per query and list: signed out by the store, else by narrowing
    // the previous query's matches when the query only grew.
    const EntryList& visible() const { return _visibleList; }
    // Signed in, while the account's words first load or after they failed to: the words
    // kept on this computer for the account (not yet handed to it, and those it holds) with
    // their sentences, newest first, to show meanwhile. None once
    // the account's words came, and none without a local word book or when it cannot be read.
    const EntryList& standIns() const { return _standInList; }

    // Loads the list. A load started later wins: the answer of an earlier one is dropped.
    // Failures end in the error phase with its message; the entries stay as they were.
    QCoro::Task<void> load();
    QCoro::Task<void> retry() { return load(); }

    void search(const QString& text);
    // Selects a word and starts its detail load unless it is loaded.
    void select(const QString& wordId);
    // Loads the contexts and the explanation of a listed word again.
    void retryDetail(const QString& wordId);
    // Fetches a listed entry's contexts when none were fetched and no fetch runs.
    QCoro::Task<void> ensureCatalogContext(Entry entry);

    void deleteEntry(const QString& wordId);
    void restoreEntry(const QString& wordId);

    // None on success, else the text to show; nothing changes on failure. An edited sentence
    // loses its meanings and keeps a word span only where the word stands in the new text.
    QCoro::Task<std::optional<QString>> removeContext(Entry entry, QString contextId);
    QCoro::Task<std::optional<QString>> editContext(Entry entry, QString contextId, QString text);
    QCoro::Task<ContextExplainOutcome> explainContext(Entry entry, QString contextId);

    // The whole Word Book from the backend; none on any failure.
    QCoro::Task<std::optional<QString>> exportCsv(bool attribution);
    QCoro::Task<std::optional<std::vector<api::ExportRow>>> exportRows();

    // Stops notifications and rollbacks; running calls are not cancelled.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    using MutableEntry = std::shared_ptr<WordBookEntry>;

    bool localMode() const { return !_api.hasToken() && _localBook != nullptr; }
    // The trimmed query, folded as the store folds the words.
    QString foldedQuery() const;
    int visibleCount() const;
    Entry visibleAt(int index) const;
    // The local listing's answer, or `fallback` after logging the store's failure.
    template <typename Read, typename Value>
    Value readLocal(LocalListing* listing, Read read, Value fallback) const;
    // The online matches of the current query, worked out when the query or list changed.
    const std::vector<MutableEntry>& onlineMatches() const;
    void listChanged();
    void notify();
    void setListed(std::vector<MutableEntry> entries);
    void setPhaseFromCount(int count);
    MutableEntry findListed(const QString& wordId) const;
    bool listEmpty() const { return _listedList.empty(); }
    void sortEntries();

    QCoro::Task<void> fetchDueCount(quint64 generation);
    QCoro::Task<void> loadDetail(MutableEntry entry);
    // Fills the entry's contexts; never fails.
    QCoro::Task<void> fetchContexts(MutableEntry entry);

    QCoro::Task<void> sendDelete(MutableEntry entry);
    QCoro::Task<void> sendRestore(MutableEntry entry);
    void rollBackDelete(const MutableEntry& entry);
    void rollBackRestore(const MutableEntry& entry);

    api::TarveloApi& _api;
    QString _explanationLanguage;
    std::shared_ptr<LocalWordBook> _localBook;

    WordBookPhase _phase = WordBookPhase::loading;
    std::optional<QString> _error;
    // Online: the account's words. Signed out: the local listing.
    std::vector<MutableEntry> _entries;
    std::unique_ptr<LocalListing> _local;
    mutable std::vector<MutableEntry> _matches;
    mutable std::optional<QString> _matchesFor;
    std::vector<MutableEntry> _recentlyDeleted;
    std::unique_ptr<LocalListing> _standIns;
    EntryList _listedList;
    EntryList _visibleList;
    EntryList _standInList;
    std::optional<qint64> _dueCount;
    QString _query;
    std::optional<QString> _selectedId;
    // The signed-in state the previous load saw; none before the first.
    std::optional<bool> _lastSignedIn;
    // Moves with every load, so that only the newest load's answers are applied.
    quint64 _loadGeneration = 0;
    bool _disposed = false;
};

} // namespace tarvelo::app_core
