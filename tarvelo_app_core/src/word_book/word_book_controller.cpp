/*
 * Keeps the list, search, selection and recent deletions of a Word Book, and announces changes
 * through notify. Words come from one of two sources chosen by load: the account's words from the
 * API, held in _entries, or the store on this computer, read through the listing in _local. While
 * _local is set, list reads, deletions and restorations take the store branch. Online deletions
 * and restorations change the list first and are rolled back if the request fails; local ones ask
 * the store first. Coroutines that use the controller after a suspension hold a QPointer and check
 * it, since the controller may be gone.
 */
#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include "tarvelo_app_core/src/review/review_resolve.h"
#include "tarvelo_app_core/src/word_book/context_span.h"
#include "tarvelo_local_store/src/search_fold.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace tarvelo::app_core {
namespace {

const QString kSignInToSee = QStringLiteral("Sign in to see your Word Book.");
const QString kLoadOffline =
    QStringLiteral("Couldn’t load your Word Book — check your connection.");
const QString kLocalLoadFailed = QStringLiteral("Couldn’t load your Word Book.");
const QString kRemoveFailed = QStringLiteral("Couldn’t remove — try again.");
const QString kSaveOffline = QStringLiteral("Couldn’t save — check your connection.");
const QString kEmptyContext = QStringLiteral("A sentence can’t be empty.");
const QString kContextTooLarge = QStringLiteral("That sentence is too long.");
const QString kSaveFailed = QStringLiteral("Couldn’t save — try again.");

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The switch names each case without a default; unavailable breaks out to the last return, which
// also catches a value outside the enum.
DetailMeaningStatus detailStatus(MeaningStatus status) {
    switch (status) {
    case MeaningStatus::loading:
        return DetailMeaningStatus::loading;
    case MeaningStatus::ready:
        return DetailMeaningStatus::ready;
    case MeaningStatus::unsupported:
        return DetailMeaningStatus::unsupported;
    case MeaningStatus::unavailable:
        break;
    }
    return DetailMeaningStatus::unavailable;
}

// Copies the pointers, not the entries, so holders of the result see later changes to an entry but
// cannot make them.
template <typename T>
std::vector<std::shared_ptr<const T>> readOnly(const std::vector<std::shared_ptr<T>>& list) {
    return {list.begin(), list.end()};
}

// Compares pointers, not word ids: an entry that a reload has rebuilt for the same word does not
// match. The rollbacks depend on this.
template <typename List, typename Item> auto findSame(List& list, const Item& item) {
    return std::find(list.begin(), list.end(), item);
}

// The entry's contexts with the one of `contextId` replaced by `change(it)`; false when the
// entry does not hold it.
template <typename Change>
bool replaceContext(WordBookEntry& entry, const QString& contextId, Change change) {
    // The change is made on a copy, so the entry keeps its old contexts if `change` throws.
    std::vector<api::ContextView> next = entry.contexts;
    const auto found = std::find_if(next.begin(), next.end(),
                                    [&](const api::ContextView& c) { return c.id == contextId; });
    if (found == next.end())
        return false;
    *found = change(*found);
    entry.contexts = std::move(next);
    return true;
}

} // namespace

WordBookController::WordBookController(api::TarveloApi& api, QString explanationLanguage,
                                       std::shared_ptr<LocalWordBook> localBook, QObject* parent)
    : QObject(parent)
    , _api(api)
    , _explanationLanguage(std::move(explanationLanguage))
    , _localBook(std::move(localBook))
    , _listedList(
          [this] {
              // The lists hold no words themselves. They ask these callbacks on each read, so the
              // same list object stays usable when load switches between the account and the
              // store.
              if (_local)
                  return readLocal(
                      _local.get(), [](LocalListing& l) { return l.count({}); }, 0);
              return int(_entries.size());
          },
          [this](int index) -> Entry {
              if (_local) {
                  return readLocal(
                      _local.get(), [&](LocalListing& l) { return l.at({}, index); },
                      MutableEntry());
              }
              // An index out of range throws here, whereas visibleAt answers it with null.
              return _entries.at(std::size_t(index));
          })
    , _visibleList([this] { return visibleCount(); },
                   [this](int index) { return visibleAt(index); })
    , _standInList(
          [this] {
              // _standIns is often null; readLocal then gives a size of 0.
              return readLocal(
                  _standIns.get(), [](LocalListing& l) { return l.count({}); }, 0);
          },
          [this](int index) -> Entry {
              return readLocal(
                  _standIns.get(), [&](LocalListing& l) { return l.at({}, index); },
                  MutableEntry());
          }) {}

std::vector<WordBookController::Entry> WordBookController::recentlyDeleted() const {
    return readOnly(_recentlyDeleted);
}

// The fallback covers both a missing listing and a read that throws, so a store that fails while a
// list is being read yields 0 or a null entry instead of an exception in the caller. The
// fallback's type also sets the return type, which is why the callers pass MutableEntry() and not
// nullptr.
template <typename Read, typename Value>
Value WordBookController::readLocal(LocalListing* listing, Read read, Value fallback) const {
    if (!listing)
        return fallback;
    try {
        return read(*listing);
    } catch (const std::exception& e) {
        qWarning("Tarvelo: the words on this computer could not be read (%s)", e.what());
    }
    return fallback;
}

// Trimming and folding turn " RAN " into "ran". The result is compared with searchText as plain
// text, so both have to be folded in the same way.
QString WordBookController::foldedQuery() const {
    return local_store::foldForSearch(text_rules::trimWhiteSpace(_query));
}

// Caches the matches of the last query, so a screen that asks for a size and then row after row
// filters once. The returned reference is good until the query changes or listChanged clears the
// cache.
const std::vector<WordBookController::MutableEntry>& WordBookController::onlineMatches() const {
    const QString needle = foldedQuery();
    if (_matchesFor == needle)
        return _matches;
    // A longer query matches only among the words its start matched.
    const bool narrows = _matchesFor && !_matchesFor->isEmpty() && needle.contains(*_matchesFor);
    // Going from "ra" to "ran" filters the earlier matches, since a word that contains "ran" also
    // contains "ra". Going back from "ran" to "ra" has to scan the full list again.
    const std::vector<MutableEntry>& from = narrows ? _matches : _entries;
    std::vector<MutableEntry> matching;
    for (const MutableEntry& entry : from) {
        if (entry->searchText.contains(needle))
            matching.push_back(entry);
    }
    // Collected in a separate vector because `from` may be _matches itself, which must not change
    // while it is being read.
    _matches = std::move(matching);
    _matchesFor = needle;
    return _matches;
}

int WordBookController::visibleCount() const {
    const QString needle = foldedQuery();
    if (_local) {
        return readLocal(
            _local.get(), [&](LocalListing& l) { return l.count(needle); }, 0);
    }
    // An empty query counts the whole list and leaves the match cache alone.
    return needle.isEmpty() ? int(_entries.size()) : int(onlineMatches().size());
}

WordBookController::Entry WordBookController::visibleAt(int index) const {
    const QString needle = foldedQuery();
    if (_local) {
        return readLocal(
            _local.get(), [&](LocalListing& l) { return l.at(needle, index); }, MutableEntry());
    }
    const std::vector<MutableEntry>& from = needle.isEmpty() ? _entries : onlineMatches();
    // A negative index, or one past the end after the list has shrunk, gives null.
    return index >= 0 && std::size_t(index) < from.size() ? from[std::size_t(index)] : nullptr;
}

// Has to follow each change to the listed words. Otherwise the match cache and the local listing
// would go on answering from before the change.
void WordBookController::listChanged() {
    _matchesFor.reset();
    _matches.clear();
    if (_local)
        _local->invalidate();
}

void WordBookController::notify() {
    if (!_disposed)
        Q_EMIT changed();
}

// Silences the controller while it still exists: requests in flight may finish, but notify no
// longer emits and the rollbacks return at once.
void WordBookController::dispose() {
    _disposed = true;
    disconnect(this, &WordBookController::changed, nullptr, nullptr);
}

QCoro::Task<void> WordBookController::load() {
    QPointer<WordBookController> self(this);
    // Numbers the loads so that a late answer can be recognised. If load 2 starts while load 1
    // waits, the answer to 1 finds the counter at 2 and is dropped. A local load counts too, so
    // signing out discards an account answer still on its way.
    const quint64 generation = ++_loadGeneration;
    _phase = WordBookPhase::loading;
    _error.reset();
    const bool signedIn = _api.hasToken();
    // The first load is never a flip, since there is no earlier state to compare with.
    const bool flipped = _lastSignedIn && *_lastSignedIn != signedIn;
    // These words belong to the source just left; restoring one now would send its id to the other
    // source.
    if (flipped)
        _recentlyDeleted.clear();
    _lastSignedIn = signedIn;
    // Only in place of the account's words: a reload keeps showing those it has.
    _standIns.reset();
    if (signedIn && _localBook && (_entries.empty() || flipped)) {
        auto standIns = std::make_unique<LocalListing>(_localBook, LocalListing::Kind::standIns);
        try {
            if (standIns->count({}) > 0) {
                // Reads the first page inside the try, so a store that can count but not read
                // leaves _standIns null.
                standIns->at({}, 0);
                _standIns = std::move(standIns);
            }
        } catch (const std::exception& e) {
            qWarning("Tarvelo: the words on this computer could not be read (%s)", e.what());
        }
    }
    notify();

    if (localMode()) {
        // The new listing stays in a local variable until both reads have succeeded, so a failure
        // leaves the previous lists in place and changes just the phase and the message.
        auto local = std::make_unique<LocalListing>(_localBook, LocalListing::Kind::signedOut);
        int count = 0;
        try {
            // The first page too: the screen shows it at once.
            count = local->count({});
            local->at({}, 0);
        } catch (const std::exception& e) {
            qWarning("Tarvelo: the local Word Book could not be read (%s)", e.what());
            _phase = WordBookPhase::error;
            _error = kLocalLoadFailed;
            notify();
            co_return;
        }
        _dueCount.reset();
        _entries.clear();
        _matchesFor.reset();
        _local = std::move(local);
        setPhaseFromCount(count);
        notify();
        co_return;
    }

    std::vector<api::Word> words;
    std::optional<QString> failure;
    try {
        words = co_await _api.listWords();
    } catch (const api::ApiException& e) {
        failure = e.status() == 401 ? kSignInToSee : kLoadOffline;
    } catch (...) {
        failure = kLoadOffline;
    }
    // The pointer is tested first because _loadGeneration is itself a member of the controller
    // that may be gone.
    if (!self || generation != _loadGeneration)
        co_return;
    if (failure) {
        _phase = WordBookPhase::error;
        _error = failure;
        notify();
        co_return;
    }
    _standIns.reset();
    _local.reset();
    // Words the server marks as deleted are dropped before sorting, so they never reach the list.
    std::erase_if(words, [](const api::Word& word) { return word.deletedAt.has_value(); });
    std::sort(words.begin(), words.end(), displaysBefore);
    std::vector<MutableEntry> loaded;
    // Each load makes new entry objects, so details fetched for the old ones are not carried over.
    for (api::Word& word : words)
        loaded.push_back(std::make_shared<WordBookEntry>(std::move(word)));
    setListed(std::move(loaded));
    // Not awaited: the list is shown without waiting for the count, which announces itself when it
    // comes. The generation lets a count from an outdated load be ignored.
    fetchDueCount(generation);
    notify();
}

void WordBookController::setListed(std::vector<MutableEntry> entries) {
    _entries = std::move(entries);
    listChanged();
    setPhaseFromCount(int(_entries.size()));
}

// An empty book also loses its selection, since the selected word cannot be in it.
void WordBookController::setPhaseFromCount(int count) {
    if (count == 0) {
        _phase = WordBookPhase::empty;
        _selectedId.reset();
    } else {
        _phase = WordBookPhase::loaded;
    }
}

// The local listing can still return an entry that has been deleted, so deletedAt is checked
// there. Online, a deletion takes the entry out of _entries and no check is needed.
WordBookController::MutableEntry WordBookController::findListed(const QString& wordId) const {
    if (_local) {
        MutableEntry entry = _local->find(wordId);
        return entry && !entry->deletedAt ? entry : nullptr;
    }
    const auto found = std::find_if(_entries.begin(), _entries.end(),
                                    [&](const MutableEntry& e) { return e->word.id == wordId; });
    return found == _entries.end() ? nullptr : *found;
}

// Callers append an entry and then call this, which moves it to its place and drops the cached
// matches.
void WordBookController::sortEntries() {
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const MutableEntry& a, const MutableEntry& b) {
                         return displaysBefore(a->word, b->word);
                     });
    listChanged();
}

QCoro::Task<void> WordBookController::fetchDueCount(quint64 generation) {
    QPointer<WordBookController> self(this);
    std::optional<qint64> count;
    try {
        const api::DueReviews due = co_await _api.dueReviews();
        count = due.dueCount;
    } catch (...) {
        // The count is a hint: a failure keeps the one shown.
    }
    // Without a count there is nothing to store, and a count from an earlier load must not replace
    // a newer one.
    if (!count || !self || generation != _loadGeneration)
        co_return;
    _dueCount = count;
    notify();
}

void WordBookController::search(const QString& text) {
    // Only the text is stored; matches are worked out when the visible list is next read.
    _query = text;
    // A book emptied while a search was on invites its first word once the search is cleared.
    if (listEmpty() && text_rules::isBlank(_query) && _phase == WordBookPhase::loaded)
        _phase = WordBookPhase::empty;
    notify();
}

void WordBookController::select(const QString& wordId) {
    // Selecting the same word again does nothing, so it does not repeat a failed detail load;
    // retryDetail does that.
    if (_selectedId == wordId)
        return;
    _selectedId = wordId;
    // An id that is not listed is still kept as the selection, but starts no detail load.
    const MutableEntry entry = findListed(wordId);
    notify();
    if (entry && !entry->detailLoaded)
        loadDetail(entry);
}

void WordBookController::retryDetail(const QString& wordId) {
    const MutableEntry entry = findListed(wordId);
    if (!entry || entry->detailLoading)
        return;
    // loadDetail returns at once while detailLoaded is set, and skips contexts that have loaded
    // without failure, so these flags are cleared to make it fetch both parts again.
    entry->detailLoaded = false;
    entry->contextsLoaded = false;
    entry->contextsFailed = false;
    entry->meaningStatus = DetailMeaningStatus::loading;
    notify();
    loadDetail(entry);
}

// Fetches the contexts, then the meaning. The entry is passed by value, so the coroutine owns a
// reference to it even if a reload removes it from the list during a request.
QCoro::Task<void> WordBookController::loadDetail(MutableEntry entry) {
    if (entry->detailLoaded || entry->detailLoading)
        co_return;
    QPointer<WordBookController> self(this);
    entry->detailLoading = true;
    entry->meaningStatus = DetailMeaningStatus::loading;
    notify();

    // If ensureCatalogContext is already fetching the contexts, they are left to it and the
    // meaning is requested without waiting for them.
    if ((!entry->contextsLoaded || entry->contextsFailed) && !entry->contextsLoading) {
        co_await fetchContexts(entry);
        if (!self)
            co_return;
    }

    ResolvedMeaning resolved;
    try {
        const api::ExplainResult result =
            co_await _api.explain(entry->word.surfaceUnit, entry->word.targetLanguage,
                                  _explanationLanguage, entry->word.id);
        resolved = resolveMeaning(result);
    } catch (...) {
        resolved = {MeaningStatus::unavailable, std::nullopt};
    }
    if (!self)
        co_return;
    entry->meaningStatus = detailStatus(resolved.status);
    // An outcome other than ready leaves the earlier explanation in the entry; meaningStatus tells
    // whether it applies.
    if (resolved.status == MeaningStatus::ready)
        entry->explanation = std::move(resolved.explanation);
    entry->detailLoading = false;
    // Set even when the contexts or the meaning failed, so selecting the word again does not
    // repeat the requests.
    entry->detailLoaded = true;
    notify();
}

QCoro::Task<void> WordBookController::fetchContexts(MutableEntry entry) {
    // Only `entry` is touched after the suspension: the controller may be gone by then.
    std::optional<std::vector<api::ContextView>> fetched;
    if (localMode()) {
        try {
            // Converted into a separate vector, so an exception partway through does not leave
            // half a list.
            std::vector<api::ContextView> converted;
            for (const local_store::ContextRow& row : _localBook->contexts(entry->word.id))
                converted.push_back(contextFromRow(row));
            fetched = std::move(converted);
        } catch (const std::exception& e) {
            qWarning("Tarvelo: a word's local contexts could not be read (%s)", e.what());
        }
    } else {
        try {
            fetched = co_await _api.contexts(entry->word.id);
        } catch (...) {
            // Shown as a failed fetch; the next detail load asks again.
        }
    }
    // An empty context list alone does not tell a word without contexts from a failed read;
    // contextsFailed does. contextsLoaded means that the fetch has ended, whichever way it went.
    entry->contextsFailed = !fetched.has_value();
    entry->contexts = fetched ? std::move(*fetched) : std::vector<api::ContextView>();
    entry->contextsLoaded = true;
}

// Fetches the contexts without asking for an explanation. It does nothing if they were fetched
// before, even unsuccessfully, or if a detail load is running, since that fetches them itself.
QCoro::Task<void> WordBookController::ensureCatalogContext(Entry entry) {
    if (!entry)
        co_return;
    // Entries are only ever made by this controller, mutable.
    const MutableEntry target = std::const_pointer_cast<WordBookEntry>(entry);
    if (target->contextsLoaded || target->contextsLoading || target->detailLoading)
        co_return;
    QPointer<WordBookController> self(this);
    // Keeps a second call, or a detail load started meanwhile, from sending the same request.
    target->contextsLoading = true;
    co_await fetchContexts(target);
    // The coroutine holds its own reference to the entry, so the flag can be cleared even when the
    // controller is gone; just the signal needs the controller.
    target->contextsLoading = false;
    if (self)
        notify();
}

void WordBookController::deleteEntry(const QString& wordId) {
    const MutableEntry entry = findListed(wordId);
    if (!entry)
        return;
    // The store answers at once: a refusal leaves everything as it was.
    if (_local) {
        try {
            _localBook->softDelete(wordId);
        } catch (const std::exception& e) {
            qWarning("Tarvelo: a local word could not be deleted (%s)", e.what());
            return;
        }
    } else {
        // Removes the entry from the list but does not destroy it: the local pointer holds it
        // until _recentlyDeleted does.
        std::erase(_entries, entry);
    }
    listChanged();
    entry->deletedAt = nowMs();
    _recentlyDeleted.insert(_recentlyDeleted.begin(), entry);
    // With a search active the phase stays loaded, and search turns it to empty once the query is
    // cleared.
    if (listEmpty() && text_rules::isBlank(_query) && _phase == WordBookPhase::loaded)
        _phase = WordBookPhase::empty;
    if (_selectedId == wordId)
        _selectedId.reset();
    notify();
    // Sent after the screen has been told, so the word disappears at once; sendDelete puts it back
    // if the request fails.
    if (!_local)
        sendDelete(entry);
}

void WordBookController::restoreEntry(const QString& wordId) {
    const auto found = std::find_if(_recentlyDeleted.begin(), _recentlyDeleted.end(),
                                    [&](const MutableEntry& e) { return e->word.id == wordId; });
    if (found == _recentlyDeleted.end())
        return;
    // The pointer is copied because the erase below invalidates `found`.
    const MutableEntry entry = *found;
    if (_local) {
        try {
            // The store is asked before anything changes, so if it throws, the word stays among
            // the recently deleted.
            _localBook->restore(wordId);
        } catch (const std::exception& e) {
            qWarning("Tarvelo: a local word could not be restored (%s)", e.what());
            return;
        }
    }
    _recentlyDeleted.erase(found);
    entry->deletedAt.reset();
    // The local listing is read again and gives the word its place, while the online list has to
    // be extended and sorted here.
    if (_local) {
        listChanged();
    } else {
        _entries.push_back(entry);
        sortEntries();
    }
    if (_phase == WordBookPhase::empty)
        _phase = WordBookPhase::loaded;
    notify();
    if (!_local)
        sendRestore(entry);
}

// Runs on its own after deleteEntry has returned. Success needs no further step, since the list
// already shows the deletion.
QCoro::Task<void> WordBookController::sendDelete(MutableEntry entry) {
    QPointer<WordBookController> self(this);
    bool failed = false;
    try {
        co_await _api.deleteWord(entry->word.id);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        rollBackDelete(entry);
}

QCoro::Task<void> WordBookController::sendRestore(MutableEntry entry) {
    QPointer<WordBookController> self(this);
    bool failed = false;
    try {
        co_await _api.restoreWord(entry->word.id);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        rollBackRestore(entry);
}

void WordBookController::rollBackDelete(const MutableEntry& entry) {
    if (_disposed)
        return;
    // The entry is missing here if the user has restored it meanwhile, or if a change of account
    // emptied the list. There is then no deletion left to undo.
    const auto found = findSame(_recentlyDeleted, entry);
    if (found == _recentlyDeleted.end())
        return;
    _recentlyDeleted.erase(found);
    entry->deletedAt.reset();
    // A load meanwhile may have listed the word again; it is not shown twice.
    if (!findListed(entry->word.id)) {
        _entries.push_back(entry);
        sortEntries();
    }
    if (_phase == WordBookPhase::empty)
        _phase = WordBookPhase::loaded;
    notify();
}

void WordBookController::rollBackRestore(const MutableEntry& entry) {
    if (_disposed)
        return;
    // A reload in the meantime has replaced the entries with new objects, so this one is not found
    // and the loaded list stands.
    const auto found = findSame(_entries, entry);
    if (found == _entries.end())
        return;
    _entries.erase(found);
    // The word counts as deleted now, not at its first deletion, and goes to the front of the list
    // to match.
    entry->deletedAt = nowMs();
    _recentlyDeleted.insert(_recentlyDeleted.begin(), entry);
    listChanged();
    if (_entries.empty() && text_rules::isBlank(_query) && _phase == WordBookPhase::loaded)
        _phase = WordBookPhase::empty;
    notify();
}

// Waits for the server before changing the entry, unlike deleteEntry, so there is nothing to roll
// back. The result is a message to show, or nullopt on success. The id is taken by value because
// it is used again after the suspension.
QCoro::Task<std::optional<QString>> WordBookController::removeContext(Entry entry,
                                                                      QString contextId) {
    QPointer<WordBookController> self(this);
    bool failed = false;
    try {
        co_await _api.deleteContext(contextId);
    } catch (...) {
        failed = true;
    }
    if (failed)
        co_return kRemoveFailed;
    // The context has been deleted on the server even if the controller is gone, so this still
    // reports success.
    if (!self || !entry)
        co_return std::nullopt;
    const MutableEntry target = std::const_pointer_cast<WordBookEntry>(entry);
    std::vector<api::ContextView> next;
    for (const api::ContextView& context : target->contexts) {
        if (context.id != contextId)
            next.push_back(context);
    }
    target->contexts = std::move(next);
    notify();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> WordBookController::editContext(Entry entry, QString contextId,
                                                                    QString text) {
    QPointer<WordBookController> self(this);
    std::optional<QString> failure;
    try {
        co_await _api.editContext(contextId, text);
    } catch (const api::ApiException& e) {
        // A refusal by the server is told apart by its error name; an exception of another type is
        // reported as a connection problem.
        if (e.error() == QLatin1String("empty_context"))
            failure = kEmptyContext;
        else if (e.error() == QLatin1String("context_too_large"))
            failure = kContextTooLarge;
        else
            failure = kSaveFailed;
    } catch (...) {
        failure = kSaveOffline;
    }
    if (failure)
        co_return failure;
    if (!self || !entry)
        co_return std::nullopt;
    const MutableEntry target = std::const_pointer_cast<WordBookEntry>(entry);
    const QString unit = target->word.surfaceUnit;
    // Looks the context up again after the request, since the list may have changed meanwhile. If
    // it is no longer there, nothing is announced but the edit still counts as saved.
    if (replaceContext(*target, contextId, [&](const api::ContextView& context) {
            api::ContextView edited = context.copyWith(text, std::nullopt, std::nullopt, true);
            // The old offsets belong to the old text.
            const auto span = spanAfterEdit(text, unit, context.spanStart, context.spanEnd);
            // Both offsets are set or both are cleared, so a sentence in which no span was found
            // keeps no stale highlight range.
            edited.spanStart = span ? std::optional(span->first) : std::nullopt;
            edited.spanEnd = span ? std::optional(span->second) : std::nullopt;
            return edited;
        }))
        notify();
    co_return std::nullopt;
}

QCoro::Task<ContextExplainOutcome> WordBookController::explainContext(Entry entry,
                                                                      QString contextId) {
    QPointer<WordBookController> self(this);
    std::optional<api::ContextExplanation> answer;
    ContextExplainOutcome outcome = ContextExplainOutcome::ready;
    try {
        answer = co_await _api.explainContext(contextId, _explanationLanguage);
    } catch (const api::ApiException&) {
        // An ApiException counts as a failed explanation; other exceptions count as being offline.
        outcome = ContextExplainOutcome::failed;
    } catch (...) {
        outcome = ContextExplainOutcome::offline;
    }
    if (!answer)
        co_return outcome;
    if (self && entry) {
        const MutableEntry target = std::const_pointer_cast<WordBookEntry>(entry);
        // If the context was removed while the request ran, the answer is not stored and the
        // outcome is still ready.
        if (replaceContext(*target, contextId, [&](const api::ContextView& context) {
                return context.copyWith(std::nullopt, answer->sentenceMeaning, answer->wordMeaning);
            }))
            notify();
    }
    co_return ContextExplainOutcome::ready;
}

// Gives nullopt for a failure of whatever kind, without its cause. No member is used after the
// suspension, so no QPointer is needed.
QCoro::Task<std::optional<QString>> WordBookController::exportCsv(bool attribution) {
    try {
        const QString text = co_await _api.exportCsv(attribution);
        co_return text;
    } catch (...) {
    }
    co_return std::nullopt;
}

// An empty vector is a successful export without rows; nullopt means that the request failed.
QCoro::Task<std::optional<std::vector<api::ExportRow>>> WordBookController::exportRows() {
    try {
        std::vector<api::ExportRow> rows = co_await _api.exportRows();
        co_return rows;
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace tarvelo::app_core
