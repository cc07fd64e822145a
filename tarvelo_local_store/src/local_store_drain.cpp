#include "tarvelo_local_store/src/local_store.h"
#include "tarvelo_local_store/src/search_fold.h"
#include "tarvelo_local_store/src/uuid.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QDebug>
#include <algorithm>

namespace tarvelo::local_store {

namespace {

const QString kLastDrainedSeq = QStringLiteral("last_drained_seq");
// The journal row identifier of the entry at the watermark: a journal that no longer holds
// it there was lost or recreated.
const QString kLastDrainedRowId = QStringLiteral("last_drained_client_row_id");

} // namespace

struct LocalStore::DrainStatements {
    explicit DrainStatements(sqlite::Database& db)
        : contextExists(db.prepare("SELECT 1 FROM word_contexts WHERE client_row_id = ?"))
        , findWord(db.prepare("SELECT client_row_id, deleted_at FROM words"
                              " WHERE target_language = ? AND normalized_unit = ? AND claimed = 0"))
        , restoreWord(
              db.prepare("UPDATE words SET deleted_at = NULL, updated_at = ?, sync_dirty = 1"
                         " WHERE client_row_id = ?"))
        , insertWord(db.prepare(
              "INSERT INTO words(client_row_id, install_id, target_language, surface_unit,"
              " normalized_unit, target_normalization_version, is_phrase, source, created_at,"
              " updated_at, deleted_at, server_word_id, sync_dirty, search_text)"
              " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, 1, ?)"))
        , insertContext(db.prepare(
              "INSERT OR IGNORE INTO word_contexts(client_row_id, word_client_row_id, context_text,"
              " context_language, span_start, span_end, created_at, sync_dirty)"
              " VALUES(?, ?, ?, ?, ?, ?, ?, 1)")) {}

    sqlite::Statement contextExists;
    sqlite::Statement findWord;
    sqlite::Statement restoreWord;
    sqlite::Statement insertWord;
    sqlite::Statement insertContext;
};

int derivePhrase(const QString& surfaceUnit) {
    const QString trimmed = text_rules::trimWhiteSpace(surfaceUnit);
    // Trimmed, the ends are not white space: any inner white space lies between two others.
    return std::any_of(trimmed.begin(), trimmed.end(),
                       [](QChar c) { return text_rules::isWhiteSpace(c.unicode()); })
               ? 1
               : 0;
}

std::int64_t LocalStore::journalCursor() {
    const std::int64_t watermark = lastDrainedSeq();
    const bool knowsEntry = !metaGet(kLastDrainedRowId).value_or(QString()).isEmpty();
    return watermark > 0 && knowsEntry ? watermark - 1 : watermark;
}

DrainResult LocalStore::drain(const QList<JournalEntry>& entries, std::int64_t askedAfter,
                              const OnApplied& onApplied) {
    sqlite::Database& database = db();
    for (const JournalEntry& entry : entries)
        entry.validate();

    const std::int64_t watermark = lastDrainedSeq();
    // Asked beyond the watermark: a drain since then found the journal restarted and moved
    // the watermark back, so this answer misses the new journal's first entries.
    if (askedAfter > watermark)
        return {0, true};
    const QString standsOn = metaGet(kLastDrainedRowId).value_or(QString());
    if (watermark > 0 && !standsOn.isEmpty() && askedAfter < watermark) {
        const bool sameJournal = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
            return e.seq == watermark && e.clientRowId == standsOn;
        });
        if (!sameJournal) {
            sqlite::Transaction transaction(database);
            metaSet(kLastDrainedSeq, QStringLiteral("0"));
            metaSet(kLastDrainedRowId, QString());
            transaction.commit();
            qWarning("Tarvelo: the capture journal no longer holds entry %lld; draining it "
                     "from the start",
                     static_cast<long long>(watermark));
            return {0, true};
        }
    }
    if (entries.isEmpty())
        return {};

    QList<JournalEntry> ordered = entries;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const JournalEntry& a, const JournalEntry& b) { return a.seq < b.seq; });

    sqlite::Transaction transaction(database);
    DrainStatements statements(database);
    const JournalEntry* last = nullptr;
    int count = 0;
    for (const JournalEntry& entry : ordered) {
        // Every entry past the watermark, not one per number: two journals that once wrote
        // at the same time gave different saves one number, and each was confirmed. One
        // applied before leaves no trace a second time.
        if (entry.seq <= watermark)
            continue;
        applyEntry(statements, entry, onApplied);
        last = &entry;
        ++count;
    }
    if (last) {
        metaSet(kLastDrainedSeq, QString::number(last->seq));
        metaSet(kLastDrainedRowId, last->clientRowId);
    }
    transaction.commit();
    return {count, false};
}

void LocalStore::applyEntry(DrainStatements& statements, const JournalEntry& entry,
                            const OnApplied& onApplied) {
    const QString key = _dedupKey(entry.surfaceUnit, entry.targetLanguage);
    if (key.isEmpty())
        return;
    // Applied before (a journal drained again from the start): leave the word as it is now,
    // so a word deleted since is not brought back.
    statements.contextExists.bindAll(entry.clientRowId);
    const bool seen = statements.contextExists.step();
    statements.contextExists.reset();
    if (seen)
        return;

    QString wordId;
    bool isNew = false;
    statements.findWord.bindAll(entry.targetLanguage, key);
    if (statements.findWord.step()) {
        wordId = statements.findWord.text("client_row_id");
        const bool deleted = !statements.findWord.isNull("deleted_at");
        statements.findWord.reset();
        if (deleted)
            statements.restoreWord.bindAll(entry.capturedAt, wordId).run();
    } else {
        statements.findWord.reset();
        wordId = uuidV4();
        isNew = true;
        statements.insertWord
            .bindAll(wordId, entry.installId, entry.targetLanguage, entry.surfaceUnit, key,
                     QString::fromLatin1(kNormalizationVersion), derivePhrase(entry.surfaceUnit),
                     entry.source, entry.capturedAt, entry.capturedAt,
                     searchTextOf(entry.surfaceUnit, key))
            .run();
    }
    statements.insertContext
        .bindAll(entry.clientRowId, wordId, entry.contextText, entry.contextLanguage,
                 entry.spanStart, entry.spanEnd, entry.capturedAt)
        .run();
    if (onApplied)
        onApplied(entry.clientRowId, wordId, isNew);
}

} // namespace tarvelo::local_store
