#pragma once

#include "tarvelo_local_store/src/journal_entry.h"
#include "tarvelo_local_store/src/local_dedup_key.h"
#include "tarvelo_local_store/src/rows.h"
#include "tarvelo_local_store/src/sqlite_database.h"
#include "tarvelo_local_store/src/wal_checkpointer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo::local_store {

// The database's file name; the capture repository keeps it in the UI module's folder.
inline constexpr char kDatabaseFileName[] = "local-store.db";
// Written beside every new word's key: the version of the key function.
inline constexpr char kNormalizationVersion[] = "client-v1";

// Maps a surface unit and its target language to the key it is stored and found under.
using DedupKey = std::function<QString(const QString& surfaceUnit, const QString& targetLanguage)>;

// Told once per journal entry that reached the database: the entry's row identifier, the
// word row it went to and whether this entry created that word row.
using OnApplied =
    std::function<void(const QString& journalRowId, const QString& wordRowId, bool isNew)>;

struct DrainResult {
    // Entries whose seq moved the watermark, those that left no row included.
    int applied = 0;
    // The journal no longer holds the entry the watermark stands on (it was lost or
    // recreated and numbers from 1 again), or the answer was asked before such a restart
    // was seen: nothing was applied; ask the host again after journalCursor() (now 0) and
    // drain that answer, so the new journal's entries are not skipped.
    bool journalRestarted = false;
};

// The UI module's local database: saved words with their sentence contexts, the drain of
// the host's capture journal, the explanation cache and the metric buffer, in one SQLite
// file. Move-only; owns its connection. Every call is synchronous and runs on the one
// thread that uses the store (the UI event loop). Database failures throw sqlite::Error
// with SQLite's code and message; a closed (or default-built, or moved-from) store throws
// sqlite::Error SQLITE_MISUSE "the local store is closed" from every call but close().
class LocalStore {
public:
    LocalStore() = default;

    // Opens the file read-write (creating it, owner-only; its log files too), in WAL mode
    // (a file in the rollback journal converts), switches foreign keys on and applies the
    // schema and the metadata seeds; an existing file keeps its values. The folder must
    // exist. Throws sqlite::Error (a file that is no database, a folder that
    // cannot be written, the file or a log file a symbolic link); nothing stays open then.
    static LocalStore open(const QString& path, DedupKey dedupKey = localDedupKey);
    // Closes the connection; closing twice does nothing.
    void close();
    bool isOpen() const { return _db.isOpen(); }

    // --- The journal drain ---

    // The highest journal seq applied; 0 when none is stored or it does not parse.
    std::int64_t lastDrainedSeq();
    // The seq to ask the host's journal for the entries after. One below the watermark
    // once the entry there is known, so that the answer shows whether it is still the
    // same journal.
    std::int64_t journalCursor();
    // Applies, in one transaction, the entries of the host's answer to "entries after
    // `askedAfter`" (a value journalCursor() gave), in seq order, skipping those at or
    // below the watermark; every entry past it counts, also several with one number. An
    // entry whose context row already exists leaves no further trace. Drain every answer, an empty
    // one (or one whose maps all failed to parse) too: that is how a journal shorter than the
    // watermark shows. Answers are drained in the order they were asked. Throws ArgumentError
    // before writing anything when an entry does not validate; a database failure rolls back every
    // row and the watermark and throws. Calls of `onApplied` made before a failure are not undone.
    DrainResult drain(const QList<JournalEntry>& entries, std::int64_t askedAfter,
                      const OnApplied& onApplied = {});

    // --- Words, contexts and claims ---

    // Words neither deleted nor claimed, newest first (equal times: identifier descending).
    QList<WordRow> activeWords();
    // The active words whose surface or normalized unit, folded by foldForSearch, holds
    // `folded` ("" holds every word): how many, and `limit` of them in the same order from
    // `offset`. Both read one index, so a page costs about its offset, not the whole book.
    int countActiveWords(const QString& folded = {});
    QList<WordRow> activeWords(const QString& folded, int offset, int limit);
    // The words kept here for `accountId`: neither deleted nor held by another account, so
    // those not yet handed over and those it holds, in the same order: how many, and a page.
    int countWordsKeptFor(const QString& accountId);
    QList<WordRow> wordsKeptFor(const QString& accountId, int offset, int limit);
    // Whether the unit is saved and not deleted: unclaimed, or claimed by `accountId`.
    // A unit whose key is "" is never saved (no query runs).
    bool hasActiveWord(const QString& surfaceUnit, const QString& targetLanguage,
                       const std::optional<QString>& accountId = std::nullopt);
    // The contexts of one word, newest first.
    QList<ContextRow> contextsFor(const QString& wordClientRowId);
    // Marks the word deleted now; a deleted word keeps its first deletion time.
    void softDelete(const QString& wordClientRowId);
    // Brings a deleted word back; an active one is left untouched.
    void restore(const QString& wordClientRowId);
    // Hands unclaimed words to `accountId` in one transaction; a word the account already
    // holds is deleted here with its contexts instead. On failure nothing changes.
    void markClaimed(const QStringList& wordClientRowIds, const QString& accountId);
    // Notes unclaimed words as owed to `accountId` until markClaimed hands them over; a word
    // owed to another account moves to this one. Claimed or unknown identifiers are skipped.
    void oweClaims(const QStringList& wordClientRowIds, const QString& accountId);
    // The unclaimed words owed to `accountId`, deleted ones too.
    QStringList owedClaims(const QString& accountId);
    // Deletes, in one transaction, every word claimed by or owed to `accountId` with its
    // contexts, and the cached explanations of those units that no other word here still
    // uses; other words stay. Answers how many words went; on failure nothing changes.
    int deleteAccountWords(const QString& accountId);

    // --- The explanation cache ---

    // Keeps the explanation of a unit per target and explanation language, replacing an
    // earlier one; senses with a blank gloss and readings left without senses are dropped,
    // and nothing is stored when the key is "" or no reading is left.
    void putExplanation(const QString& explanationLanguage, std::int64_t cachedAt,
                        const std::optional<LocalOrigin>& origin,
                        const QList<LocalReading>& readings, const QString& summary,
                        const QString& surfaceUnit, const QString& targetLanguage);
    // The cached explanation, or none. Stored data that does not decode is a miss (a bad
    // origin only drops the origin); only database failures throw.
    std::optional<LocalExplanation> getExplanation(const QString& explanationLanguage,
                                                   const QString& surfaceUnit,
                                                   const QString& targetLanguage);

    // --- The metric buffer (at most 1,000 rows; the oldest give way) ---

    // Buffers one event's JSON; answers the rows buffered afterwards.
    int enqueueMetric(const QString& payload, std::int64_t createdAt);
    // The oldest `limit` rows, oldest first.
    QList<MetricRecord> metricBatch(int limit);
    // Removes the rows up to and including `seq`; sequence numbers are never reused.
    void deleteMetricsThrough(std::int64_t seq);
    int metricBufferCount();

private:
    LocalStore(sqlite::Database db, DedupKey dedupKey,
               std::unique_ptr<WalCheckpointer> checkpointer);

    sqlite::Database& db();
    std::optional<QString> metaGet(const QString& key);
    void metaSet(const QString& key, const QString& value);

    void claimWithin(sqlite::Database& database, const QStringList& wordClientRowIds,
                     const QString& accountId);

    struct DrainStatements;
    void applyEntry(DrainStatements& statements, const JournalEntry& entry,
                    const OnApplied& onApplied);

    sqlite::Database _db;
    DedupKey _dedupKey;
    // Declared last: ends first, before the connection it is told about.
    std::unique_ptr<WalCheckpointer> _checkpointer;
};

// 1 when the trimmed unit holds white space between two other characters ("ice cream"),
// else 0.
int derivePhrase(const QString& surfaceUnit);

} // namespace tarvelo::local_store
