// Draining journal entries and already-saved lookups through the store, beside the same
// rows written and read with bare SQLite calls, so the ratio shows the store's own cost.
#include "tarvelo_local_store/src/local_store.h"
#include "tarvelo_local_store/src/uuid.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

using namespace tarvelo::local_store;

namespace {

constexpr int kEntries = 10'000;
// Lookups in one pass. The highest saved unit asked for is number 999 * 7 + 1 = 6994, which must
// stay within kEntries for the odd lookups to have a saved word.
constexpr int kLookups = 1'000;

// Builds entries with rising sequence numbers and a different unit in each, so no two of them
// share a word and a drain has kEntries words to add.
QList<JournalEntry> journalEntries() {
    QList<JournalEntry> entries;
    entries.reserve(kEntries);
    for (int i = 1; i <= kEntries; ++i) {
        JournalEntry e;
        e.seq = i;
        e.clientRowId = uuidV4().toUpper();
        e.installId = QStringLiteral("5D3B8E8A-7C0E-4E8B-9C55-0F2E0A4C1B77");
        e.surfaceUnit = QStringLiteral("Word%1").arg(i);
        e.targetLanguage = QStringLiteral("en");
        e.contextText =
            QStringLiteral("This sentence holds Word%1 somewhere in its middle.").arg(i);
        e.contextLanguage = QStringLiteral("en");
        // "This sentence holds " is 20 characters long, so the unit starts at offset 20. The end
        // is exclusive: "Word7" spans 20 to 25. Rewording the sentence means changing this number.
        e.spanStart = 20;
        e.spanEnd = 20 + e.surfaceUnit.size();
        e.source = QStringLiteral("ocr");
        e.capturedAt = 1'700'000'000'000 + i;
        entries.append(e);
    }
    return entries;
}

// Built on first use and then shared, so the store and the bare inserts work on identical rows.
// The benchmarks call it ahead of their timed loops, which keeps the making of ids out of the
// figures.
const QList<JournalEntry>& sharedEntries() {
    static const QList<JournalEntry> entries = journalEntries();
    return entries;
}

// The counter runs on across calls and folders, so each call names a new file. Reusing a name
// would make a later iteration drain into a store that already holds the entries. Only the path is
// made here, not the file.
QString freshPath(QTemporaryDir& folder) {
    static int next = 0;
    return folder.filePath(QStringLiteral("store-%1.db").arg(++next));
}

// Accepts the success codes of both plain calls and sqlite3_step, so one helper serves for
// opening, preparing, stepping and committing. Anything else ends the program, as a rate over
// failed writes would mean nothing.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the UTF-8 buffer is
    // gone when this function returns, before the statement is stepped.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void StoreDrain(benchmark::State& state) {
    QTemporaryDir folder;
    const QList<JournalEntry>& entries = sharedEntries();
    for (auto _ : state) {
        // Opening and closing the store are kept off the clock; the timed part is the drain
        // together with reading the journal cursor.
        state.PauseTiming();
        LocalStore store = LocalStore::open(freshPath(folder));
        state.ResumeTiming();
        const DrainResult result = store.drain(entries, store.journalCursor());
        state.PauseTiming();
        // The rate below counts kEntries per iteration, so a drain that applied fewer would report
        // a speed it did not reach.
        if (result.applied != kEntries)
            state.SkipWithError("not every entry was applied");
        store.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// The rows the drain writes (a word and its context per entry), inserted with the C API.
void BareInsert(benchmark::State& state) {
    QTemporaryDir folder;
    const QList<JournalEntry>& entries = sharedEntries();
    // Word ids are made ahead of the loop to keep their cost off the clock. Each iteration can use
    // them again because it writes to a new database.
    QStringList wordIds;
    for (int i = 0; i < kEntries; ++i)
        wordIds.append(uuidV4());
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath(folder);
        // This must come before the bare open, which lacks SQLITE_OPEN_CREATE and so fails if the
        // file does not exist yet.
        LocalStore::open(path).close(); // the same schema
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
        state.ResumeTiming();
        check(sqlite3_exec(db, "PRAGMA foreign_keys = ON; BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* word = nullptr;
        sqlite3_stmt* context = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO words(client_row_id, install_id, target_language,"
                                 " surface_unit, normalized_unit, target_normalization_version,"
                                 " is_phrase, source, created_at, updated_at, deleted_at,"
                                 " server_word_id, sync_dirty)"
                                 " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, 1)",
                                 -1, &word, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO word_contexts(client_row_id, word_client_row_id,"
                                 " context_text, context_language, span_start, span_end,"
                                 " created_at, sync_dirty) VALUES(?, ?, ?, ?, ?, ?, ?, 1)",
                                 -1, &context, nullptr),
              db);
        for (int i = 0; i < kEntries; ++i) {
            const JournalEntry& e = entries[i];
            bindText(word, 1, wordIds[i]);
            bindText(word, 2, e.installId);
            bindText(word, 3, e.targetLanguage);
            bindText(word, 4, e.surfaceUnit);
            // Lower case is enough as the normalized form for these ASCII units: "Word12" becomes
            // "word12".
            bindText(word, 5, e.surfaceUnit.toLower());
            bindText(word, 6, QStringLiteral("client-v1"));
            sqlite3_bind_int64(word, 7, 0);
            bindText(word, 8, e.source);
            sqlite3_bind_int64(word, 9, e.capturedAt);
            sqlite3_bind_int64(word, 10, e.capturedAt);
            check(sqlite3_step(word), db);
            // A statement that has been stepped must be reset before new values can be bound to it
            // for the next row.
            sqlite3_reset(word);
            bindText(context, 1, e.clientRowId);
            bindText(context, 2, wordIds[i]);
            // The optional fields are read without a test because journalEntries fills them in for
            // every entry.
            bindText(context, 3, *e.contextText);
            bindText(context, 4, *e.contextLanguage);
            sqlite3_bind_int64(context, 5, *e.spanStart);
            sqlite3_bind_int64(context, 6, *e.spanEnd);
            sqlite3_bind_int64(context, 7, e.capturedAt);
            check(sqlite3_step(context), db);
            sqlite3_reset(context);
        }
        // Both statements must be finalized before the close, as sqlite3_close refuses a
        // connection that still has open ones. The commit stays on the clock, the close does not.
        sqlite3_finalize(word);
        sqlite3_finalize(context);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// A store holding the drained entries; lookups alternate between saved and unknown units.
struct LookupWorld {
    LookupWorld() {
        path = freshPath(folder);
        LocalStore store = LocalStore::open(path);
        store.drain(sharedEntries(), store.journalCursor());
        for (int i = 0; i < kLookups; ++i) {
            // Odd positions ask for saved words: 1 gives "Word8!" and 999 gives "Word6994!". The
            // added "!" makes the spelling differ from the saved unit, so a hit depends on the
            // normalized key. Even positions ask for units that were not saved.
            units.append(i % 2 ? QStringLiteral("Word%1!").arg(i * 7 + 1)
                               : QStringLiteral("Unknown%1").arg(i));
        }
    }
    // Deletes the directory when destroyed, so the world has to outlive any connection to its
    // file. StoreLookups declares it ahead of the store for that reason.
    QTemporaryDir folder;
    QString path;
    QStringList units;
};

void StoreLookups(benchmark::State& state) {
    LookupWorld world;
    LocalStore store = LocalStore::open(world.path);
    int found = 0;
    for (auto _ : state) {
        // One iteration is a whole pass over the units, so the time shown is for kLookups lookups,
        // not for one.
        for (const QString& unit : world.units)
            found += store.hasActiveWord(unit, QStringLiteral("en")) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// The same query with the key computed beforehand, through the C API.
void BareLookups(benchmark::State& state) {
    LookupWorld world;
    // With the keys ready beforehand, the gap to StoreLookups includes what the store spends on
    // deriving a key from the unit.
    QList<QByteArray> keys;
    for (const QString& unit : world.units)
        keys.append(localDedupKey(unit, QString()).toUtf8());
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(world.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
          db);
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT 1 FROM words WHERE target_language = ? AND normalized_unit = ?"
                             " AND deleted_at IS NULL AND (claimed = 0) LIMIT 1",
                             -1, &select, nullptr),
          db);
    int found = 0;
    for (auto _ : state) {
        for (const QByteArray& key : keys) {
            sqlite3_bind_text(select, 1, "en", 2, SQLITE_STATIC);
            // SQLITE_STATIC avoids a copy and is allowed because the list of keys stays alive and
            // unchanged for as long as the statement is used.
            sqlite3_bind_text(select, 2, key.constData(), int(key.size()), SQLITE_STATIC);
            found += sqlite3_step(select) == SQLITE_ROW ? 1 : 0;
            sqlite3_reset(select);
        }
    }
    benchmark::DoNotOptimize(found);
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// Wall-clock time, since waiting for the disk does not show up as CPU time. It also adds
// "/real_time" to the benchmark's name, which the ratio lookup relies on.
BENCHMARK(StoreDrain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StoreLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareLookups)->Unit(benchmark::kMicrosecond);

// Prints the table as usual, then the store's rate against bare SQLite's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The library derives this counter from SetItemsProcessed; a run without it is passed
            // over. A later run of the same name replaces the earlier rate.
            if (const auto it = run.counters.find("items_per_second"); it != run.counters.end())
                _rates[run.benchmark_name()] = it->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // The ratios wait until all runs are over, as each needs two benchmarks. The names must
        // match those the library builds, suffix included, or the line is silently left out.
        printRatio("entries per second", "StoreDrain/real_time", "BareInsert/real_time");
        printRatio("lookups per second", "StoreLookups", "BareLookups");
    }

private:
    void printRatio(const char* what, const std::string& store, const std::string& bare) {
        // A filter on the command line may leave out either side. Testing first also keeps
        // operator[] from inserting a zero rate and dividing by it.
        if (!_rates.contains(store) || !_rates.contains(bare))
            return;
        // With the store at 50000 per second and bare SQLite at 100000, this prints 2.00x; a
        // larger figure means more overhead in the store.
        std::printf("%s: store %.0f, bare SQLite %.0f; bare is %.2fx the store\n", what,
                    _rates[store], _rates[bare], _rates[bare] / _rates[store]);
    }

    std::map<std::string, double> _rates;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing the reporter replaces the default console one, so the usual table appears because
    // RatioReporter calls its base class.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
