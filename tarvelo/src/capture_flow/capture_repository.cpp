/*
 * Keeps captured words in a local database and fills it from the native side's capture journal.
 * Two connections are open on the same file: one serves the direct calls, the other applies
 * journal pages on a worker thread under a mutex. drain() asks for a page, has the worker apply
 * it, passes the landed words to its caller and the metrics, and goes on until a page comes back
 * short. open() drains once before it hands out the repository, and close() stops the metrics
 * before it closes the connections.
 */
#include "tarvelo/src/capture_flow/capture_repository.h"

#include "platform/app_paths/app_paths.h"
#include "platform/app_paths/private_files.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <mutex>
#include <variant>

namespace tarvelo {

using local_store::JournalEntry;
using local_store::LocalStore;

namespace {

// A page applied on the drain's worker, or how applying it failed.
using PageOutcome = std::variant<local_store::DrainResult, std::exception_ptr>;

CaptureRepositoryError closedWhileWaiting() {
    return CaptureRepositoryError("the capture repository was closed");
}

// Gives fewer entries than maps when some do not parse, which is why drain() takes a page's size
// and last number from the maps.
QList<JournalEntry> parseEntries(const QList<QVariantMap>& maps) {
    QList<JournalEntry> entries;
    for (const QVariantMap& map : maps) {
        try {
            entries.append(JournalEntry::fromMap(map));
        } catch (const local_store::ArgumentError&) {
            // A line the host wrote badly must not hold back the ones after it.
        }
    }
    return entries;
}

// The largest integer "seq" of a page; `none` when it holds none.
std::int64_t lastSeq(const QList<QVariantMap>& maps, std::int64_t none) {
    // Starting from `none` keeps the result from falling below it: after 40, a page with 41 and 43
    // gives 43, and an empty page gives 40.
    std::int64_t last = none;
    for (const QVariantMap& map : maps) {
        const QVariant seq = map.value(QStringLiteral("seq"));
        // Only true integers count, as toLongLong() would also convert a string such as "43".
        if (seq.typeId() == QMetaType::LongLong || seq.typeId() == QMetaType::Int)
            last = std::max<std::int64_t>(last, seq.toLongLong());
    }
    return last;
}

local_store::LocalOrigin toLocalOrigin(const OriginParts& origin) {
    local_store::LocalOrigin local{origin.core, {}};
    for (const StepParts& step : origin.evolution)
        local.evolution.append({step.title, step.text});
    return local;
}

QList<local_store::LocalReading> toLocalReadings(const QList<ReadingParts>& readings) {
    QList<local_store::LocalReading> local;
    for (const ReadingParts& reading : readings) {
        local_store::LocalReading converted{reading.ipaUs, reading.ipaUk, {}};
        for (const SenseParts& sense : reading.senses)
            converted.senses.append({sense.pos, sense.gloss});
        local.append(converted);
    }
    return local;
}

} // namespace

// Held by a shared_ptr that the worker's task copies. A task still queued when the repository goes
// away thus finds a live mutex and a closed store. After construction, `store` is touched only
// with `mutex` held.
struct CaptureRepository::DrainConnection {
    std::mutex mutex;
    LocalStore store;
};

CaptureRepository::CaptureRepository(LocalStore store, LocalStore drainStore)
    : _store(std::move(store))
    , _drainConnection(std::make_shared<DrainConnection>()) {
    _drainConnection->store = std::move(drainStore);
}

CaptureRepository::~CaptureRepository() {
    close();
}

QCoro::Task<std::unique_ptr<CaptureRepository>> CaptureRepository::open() {
    const QString folder = platform::app_paths::moduleFolder();
    if (folder.isEmpty())
        throw CaptureRepositoryError("there is no folder for the app's data");
    if (const auto error = platform::ensurePrivateFolder(folder))
        throw CaptureRepositoryError(error->toStdString());
    const QString path = QDir(folder).filePath(QLatin1String(local_store::kDatabaseFileName));
    // Both connections need the same key function: with different ones they could disagree on
    // which words are the same.
    LocalStore store = LocalStore::open(path, local_store::localDedupKey);
    LocalStore drainStore = LocalStore::open(path, local_store::localDedupKey);
    std::unique_ptr<CaptureRepository> repository(
        new CaptureRepository(std::move(store), std::move(drainStore)));
    // An error from this first drain leaves open() too, and the caller then gets no repository.
    co_await repository->drain();
    co_return repository;
}

// Drains may overlap, since each wait lets other code run. The result therefore holds only the
// journal rows this call applied, each with its word row, and another drain may have taken some of
// the rest. Words from the first attempt are kept when the second begins.
QCoro::Task<CaptureRepository::DrainedWords> CaptureRepository::drain() {
    const QPointer<CaptureRepository> self(this);
    DrainedWords landed;
    // A journal that was lost or recreated shows in the first page and is drained from the
    // start with the next.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // requestAfter is where the next page begins; askedAfter is what the store is told the
        // page was asked after. They start equal and can part later: if a page ends at 50 but its
        // last entry did not parse and the watermark is 49, the next request goes after 50 while
        // the store is told 49.
        std::int64_t askedAfter = _store.journalCursor();
        std::int64_t requestAfter = askedAfter;
        bool firstPage = true;
        for (;;) {
            const QList<QVariantMap> maps =
                co_await _native.journalEntries(requestAfter, kJournalPage);
            // Tested after the wait and before any member is used, since the repository may have
            // been destroyed meanwhile.
            if (!self)
                throw closedWhileWaiting();
            const std::int64_t pageEnd = lastSeq(maps, requestAfter);
            if (!firstPage) {
                // If this page ends at 80 and the watermark already stands at 80 or more, its
                // entries are in, and the loop starts over from the cursor. A first page skips the
                // test: in a recreated journal it may end below the old watermark, and the store
                // has to see that.
                const std::int64_t watermark = _store.lastDrainedSeq();
                if (!maps.isEmpty() && watermark >= pageEnd) {
                    // Another drain applied this page meanwhile: go on from where it stands.
                    askedAfter = requestAfter = _store.journalCursor();
                    firstPage = true;
                    continue;
                }
                // Maps at the page's end that did not parse leave the watermark below it.
                askedAfter = std::min(requestAfter, watermark);
            }

            // Kept apart until the page's transaction committed: a failed one reports nothing.
            QList<metrics::DrainedCapture> drained;
            DrainedWords pageLanded;
            // The worker reaches these locals by reference. That holds because the coroutine waits
            // for it and touches none of them meanwhile.
            const QList<JournalEntry> entries = parseEntries(maps);
            // Named locals: this compiler destroys temporaries of a co_await expression twice.
            const auto applyPage = [connection = _drainConnection, &entries, askedAfter, &drained,
                                    &pageLanded]() -> PageOutcome {
                // Overlapping drains apply their pages one at a time, and close() takes the same
                // lock.
                const std::lock_guard lock(connection->mutex);
                try {
                    return connection->store.drain(
                        entries, askedAfter,
                        [&](const QString& journalRowId, const QString& wordRowId, bool) {
                            drained.append({journalRowId, wordRowId});
                            pageLanded.insert(journalRowId, wordRowId);
                        });
                } catch (...) {
                    // Handed back as a value and rethrown after the wait, so callers of drain()
                    // can catch the store's own exception type.
                    return std::current_exception();
                }
            };
            QFuture<PageOutcome> applying = QtConcurrent::run(applyPage);
            const PageOutcome outcome = co_await applying;
            if (const auto* failure = std::get_if<std::exception_ptr>(&outcome))
                std::rethrow_exception(*failure);
            if (!self)
                throw closedWhileWaiting();
            const local_store::DrainResult result = std::get<local_store::DrainResult>(outcome);
            // Leaves the page loop only: a second attempt reads the cursor anew. Nothing from this
            // page goes into `landed`.
            if (result.journalRestarted)
                break;
            // One by one: QMap's insert of a whole map rebuilds the map it goes into, which
            // grows with every page.
            for (auto it = pageLanded.cbegin(); it != pageLanded.cend(); ++it)
                landed.insert(it.key(), it.value());
            // During open() there is no recorder yet, so the captures of that first drain are not
            // passed to one here.
            if (!drained.isEmpty() && _metrics)
                _metrics->onCaptureDrained(drained);
            // Counts the raw maps, not the parsed entries: a single unreadable line in a full page
            // would otherwise pass for the end of the journal.
            if (maps.size() < kJournalPage)
                co_return landed;
            // A full page that does not get past requestAfter would be asked for again without
            // end, so the drain stops with what it has.
            if (pageEnd <= requestAfter) {
                qWarning("Tarvelo: the capture journal answered a page without sequence numbers");
                co_return landed;
            }
            requestAfter = pageEnd;
            firstPage = false;
        }
    }
    // Restarted again meanwhile: the next drain asks from the new watermark.
    co_return landed;
}

// appVersion is taken by value because the coroutine waits before using it. `api` is a reference
// and has to stay valid through that wait.
QCoro::Task<void> CaptureRepository::startMetrics(api::TarveloApi& api,
                                                  std::optional<QString> appVersion) {
    if (_metrics)
        co_return;
    const QPointer<CaptureRepository> self(this);
    const QString installId = co_await _native.installId();
    // A second call that overlapped this one, or a close, leaves nothing to start.
    if (!self || !_store.isOpen() || _metrics)
        co_return;
    _metrics = std::make_unique<metrics::MetricsRecorder>(api, std::move(appVersion), installId,
                                                          _native.platform(), _store);
    _metrics->start();
}

// The recorder was given _store, so it is disposed of while the store is still open. The
// destructor calls this again after an explicit close, so each step has to bear repeating.
void CaptureRepository::close() {
    if (_metrics) {
        _metrics->dispose();
        _metrics.reset();
    }
    _store.close();
    // After the page being applied, if any.
    const std::lock_guard lock(_drainConnection->mutex);
    _drainConnection->store.close();
}

// This and the short calls below run on the calling thread through the main connection, without
// the drain's lock. An error from the store goes straight to the caller.
QList<local_store::WordRow> CaptureRepository::anonymousWords() {
    return _store.activeWords();
}

int CaptureRepository::anonymousWordCount(const QString& folded) {
    return _store.countActiveWords(folded);
}

QList<local_store::WordRow> CaptureRepository::anonymousWords(const QString& folded, int offset,
                                                              int limit) {
    return _store.activeWords(folded, offset, limit);
}

int CaptureRepository::wordsKeptForCount(const QString& accountId) {
    return _store.countWordsKeptFor(accountId);
}

QList<local_store::WordRow> CaptureRepository::wordsKeptFor(const QString& accountId, int offset,
                                                            int limit) {
    return _store.wordsKeptFor(accountId, offset, limit);
}

void CaptureRepository::markClaimed(const QStringList& rowIds, const QString& accountId) {
    _store.markClaimed(rowIds, accountId);
}

// CaptureHandlers calls this before it sends the claim. Called afterwards, a claim that ended in
// an error could leave no record of the words still to be sent.
void CaptureRepository::oweClaims(const QStringList& rowIds, const QString& accountId) {
    _store.oweClaims(rowIds, accountId);
}

QStringList CaptureRepository::owedClaims(const QString& accountId) {
    return _store.owedClaims(accountId);
}

void CaptureRepository::deleteAccountWords(const QString& accountId) {
    _store.deleteAccountWords(accountId);
}

QList<local_store::ContextRow> CaptureRepository::contextsFor(const QString& wordRowId) {
    return _store.contextsFor(wordRowId);
}

// An unset account is passed on as it is; CaptureHandlers gives an id only when someone is signed
// in.
bool CaptureRepository::isAlreadySaved(const QString& surfaceUnit, const QString& targetLanguage,
                                       const std::optional<QString>& accountId) {
    return _store.hasActiveWord(surfaceUnit, targetLanguage, accountId);
}

void CaptureRepository::cacheExplanation(const QString& explanationLanguage,
                                         const std::optional<OriginParts>& origin,
                                         const QList<ReadingParts>& readings,
                                         const QString& summary, const QString& surfaceUnit,
                                         const QString& targetLanguage) {
    // Without an origin this stays unset rather than becoming an empty origin.
    std::optional<local_store::LocalOrigin> localOrigin;
    if (origin)
        localOrigin = toLocalOrigin(*origin);
    // Summary, unit and target language are neighbouring strings, so a swapped pair would still
    // compile. The time is in milliseconds since 1970, UTC.
    _store.putExplanation(explanationLanguage, QDateTime::currentMSecsSinceEpoch(), localOrigin,
                          toLocalReadings(readings), summary, surfaceUnit, targetLanguage);
}

std::optional<local_store::LocalExplanation>
CaptureRepository::cachedExplanation(const QString& explanationLanguage, const QString& surfaceUnit,
                                     const QString& targetLanguage) {
    // The lookup takes both languages and the unit but no account id, so the cache is not divided
    // by account.
    return _store.getExplanation(explanationLanguage, surfaceUnit, targetLanguage);
}

void CaptureRepository::softDelete(const QString& rowId) {
    _store.softDelete(rowId);
}

void CaptureRepository::restore(const QString& rowId) {
    _store.restore(rowId);
}

} // namespace tarvelo
