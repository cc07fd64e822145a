/*
 * Lists, deletes, restores and hands over saved words. A words row is either unclaimed or claimed
 * by an account, and separately either active or softly deleted; the queries combine these two
 * states. Handing over goes through claimWithin, which markClaimed and deleteAccountWords call
 * inside their own transactions, while oweClaims only notes in owed_claims which account an
 * unclaimed word is meant for. Lists are read row by row through two shared converters, so their
 * SELECTs must supply the columns those expect.
 */
#include "tarvelo_local_store/src/local_store.h"

#include <QDateTime>

namespace tarvelo::local_store {

namespace {

// Reads the row the statement stands on, so step must have returned true. Besides the columns of
// words it needs one named context_count, which each listing query computes with a subquery.
WordRow wordFromRow(const sqlite::Statement& row) {
    WordRow word;
    word.clientRowId = row.text("client_row_id");
    word.targetLanguage = row.text("target_language");
    word.surfaceUnit = row.text("surface_unit");
    word.normalizedUnit = row.text("normalized_unit");
    word.targetNormalizationVersion = row.text("target_normalization_version");
    word.isPhrase = row.integer("is_phrase") == 1;
    word.createdAt = row.integer("created_at");
    word.updatedAt = row.integer("updated_at");
    word.deletedAt = row.optionalInteger("deleted_at");
    word.claimed = row.integer("claimed") == 1;
    word.contextCount = row.integer("context_count");
    return word;
}

ContextRow contextFromRow(const sqlite::Statement& row) {
    ContextRow context;
    context.clientRowId = row.text("client_row_id");
    context.wordClientRowId = row.text("word_client_row_id");
    context.contextText = row.optionalText("context_text");
    context.contextLanguage = row.optionalText("context_language");
    context.spanStart = row.optionalInteger("span_start");
    context.spanEnd = row.optionalInteger("span_end");
    context.createdAt = row.integer("created_at");
    return context;
}

// Milliseconds since the Unix epoch, the unit softDelete writes to deleted_at.
std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QList<WordRow> LocalStore::activeWords() {
    sqlite::Statement select =
        db().prepare("SELECT w.*, (SELECT COUNT(*) FROM word_contexts c"
                     " WHERE c.word_client_row_id = w.client_row_id) AS context_count"
                     " FROM words w WHERE w.deleted_at IS NULL AND w.claimed = 0"
                     " ORDER BY w.created_at DESC, w.client_row_id DESC");
    QList<WordRow> words;
    while (select.step())
        words.append(wordFromRow(select));
    return words;
}

int LocalStore::countActiveWords(const QString& folded) {
    // The numbered ?1 is bound once and used twice: an empty search accepts every row before instr
    // is consulted. instr compares exactly, so the caller must pass text already folded. INDEXED
    // BY makes prepare fail if idx_words_listing is absent or unusable, rather than fall back to a
    // table scan; renaming or reshaping the index means changing this query and the paged one.
    sqlite::Statement count =
        db().prepare("SELECT COUNT(*) AS n FROM words INDEXED BY idx_words_listing"
                     " WHERE deleted_at IS NULL AND claimed = 0"
                     " AND (?1 = '' OR instr(search_text, ?1) > 0)");
    count.bindAll(folded);
    count.step();
    return int(count.integer("n"));
}

QList<WordRow> LocalStore::activeWords(const QString& folded, int offset, int limit) {
    // The filter must match countActiveWords, or totals and pages would disagree. The identifier
    // settles the order of words with equal created_at, so neighbouring pages neither repeat nor
    // skip a word while the table is unchanged.
    sqlite::Statement select = db().prepare(
        "SELECT w.*, (SELECT COUNT(*) FROM word_contexts c"
        " WHERE c.word_client_row_id = w.client_row_id) AS context_count"
        " FROM words w INDEXED BY idx_words_listing WHERE w.deleted_at IS NULL AND w.claimed = 0"
        " AND (?1 = '' OR instr(w.search_text, ?1) > 0)"
        " ORDER BY w.created_at DESC, w.client_row_id DESC LIMIT ?2 OFFSET ?3");
    // Limit is bound before offset, the reverse of the method's parameters. Offset 40 and limit 20
    // give the 41st to the 60th word.
    select.bindAll(folded, limit, offset);
    QList<WordRow> words;
    while (select.step())
        words.append(wordFromRow(select));
    return words;
}

int LocalStore::countWordsKeptFor(const QString& accountId) {
    // Shares its condition with wordsKeptFor; change both together. The parentheses matter: AND
    // binds tighter than OR, so without them deleted words held by the account would be counted.
    sqlite::Statement count =
        db().prepare("SELECT COUNT(*) AS n FROM words WHERE deleted_at IS NULL"
                     " AND (claimed = 0 OR claimed_account_id = ?)");
    count.bindAll(accountId);
    count.step();
    return int(count.integer("n"));
}

QList<WordRow> LocalStore::wordsKeptFor(const QString& accountId, int offset, int limit) {
    sqlite::Statement select =
        db().prepare("SELECT w.*, (SELECT COUNT(*) FROM word_contexts c"
                     " WHERE c.word_client_row_id = w.client_row_id) AS context_count"
                     " FROM words w WHERE w.deleted_at IS NULL"
                     " AND (w.claimed = 0 OR w.claimed_account_id = ?1)"
                     " ORDER BY w.created_at DESC, w.client_row_id DESC LIMIT ?2 OFFSET ?3");
    select.bindAll(accountId, limit, offset);
    QList<WordRow> words;
    while (select.step())
        words.append(wordFromRow(select));
    return words;
}

bool LocalStore::hasActiveWord(const QString& surfaceUnit, const QString& targetLanguage,
                               const std::optional<QString>& accountId) {
    sqlite::Database& database = db();
    const QString key = _dedupKey(surfaceUnit, targetLanguage);
    if (key.isEmpty())
        return false;
    // Without an account, a unit held only in claimed rows counts as not saved.
    if (!accountId) {
        sqlite::Statement select =
            database.prepare("SELECT 1 FROM words WHERE target_language = ? AND normalized_unit = ?"
                             " AND deleted_at IS NULL AND (claimed = 0) LIMIT 1");
        return select.bindAll(targetLanguage, key).step();
    }
    sqlite::Statement select = database.prepare(
        "SELECT 1 FROM words WHERE target_language = ? AND normalized_unit = ?"
        " AND deleted_at IS NULL AND (claimed = 0 OR claimed_account_id = ?) LIMIT 1");
    return select.bindAll(targetLanguage, key, *accountId).step();
}

QList<ContextRow> LocalStore::contextsFor(const QString& wordClientRowId) {
    // Looks at the word's identifier alone, so a softly deleted or claimed word still shows its
    // contexts, and an unknown one gives an empty list.
    sqlite::Statement select = db().prepare(
        "SELECT client_row_id, word_client_row_id, context_text, context_language, span_start,"
        " span_end, created_at, sync_dirty FROM word_contexts WHERE word_client_row_id = ?"
        " ORDER BY created_at DESC, client_row_id DESC");
    select.bindAll(wordClientRowId);
    QList<ContextRow> contexts;
    while (select.step())
        contexts.append(contextFromRow(select));
    return contexts;
}

void LocalStore::softDelete(const QString& wordClientRowId) {
    // Only the mark is set; the row and its contexts stay, which lets restore, or a later capture
    // of the same unit through drain, bring the word back. An unknown identifier changes nothing
    // and raises no error.
    db().prepare("UPDATE words SET deleted_at = ?, sync_dirty = 1"
                 " WHERE client_row_id = ? AND deleted_at IS NULL")
        .bindAll(now(), wordClientRowId)
        .run();
}

void LocalStore::restore(const QString& wordClientRowId) {
    db().prepare("UPDATE words SET deleted_at = NULL, sync_dirty = 1"
                 " WHERE client_row_id = ? AND deleted_at IS NOT NULL")
        .bindAll(wordClientRowId)
        .run();
}

void LocalStore::markClaimed(const QStringList& wordClientRowIds, const QString& accountId) {
    // Comes before the empty check so that a closed store throws for an empty list too.
    sqlite::Database& database = db();
    if (wordClientRowIds.isEmpty())
        return;
    sqlite::Transaction transaction(database);
    claimWithin(database, wordClientRowIds, accountId);
    transaction.commit();
}

// Opens no transaction of its own: the caller must hold one, since a failure partway would
// otherwise leave some words handed over and others not. Deletion marks are not consulted, so
// softly deleted words are handed over as well.
void LocalStore::claimWithin(sqlite::Database& database, const QStringList& wordClientRowIds,
                             const QString& accountId) {
    sqlite::Statement unclaimed =
        database.prepare("SELECT target_language, normalized_unit FROM words"
                         " WHERE client_row_id = ? AND claimed = 0");
    // A unit can have an unclaimed row beside the account's own, because drain looks for an
    // existing word among unclaimed rows only. Running this for each identifier also takes in the
    // claims made earlier in the loop.
    sqlite::Statement accountHolds =
        database.prepare("SELECT 1 FROM words WHERE target_language = ? AND normalized_unit = ?"
                         " AND claimed = 1 AND claimed_account_id = ? LIMIT 1");
    sqlite::Statement remove = database.prepare("DELETE FROM words WHERE client_row_id = ?");
    sqlite::Statement mark = database.prepare(
        "UPDATE words SET claimed = 1, claimed_account_id = ? WHERE client_row_id = ?");
    sqlite::Statement paid =
        database.prepare("DELETE FROM owed_claims WHERE word_client_row_id = ?");
    for (const QString& id : wordClientRowIds) {
        unclaimed.bindAll(id);
        // Unknown and already claimed identifiers end here, and so does the second occurrence of a
        // repeated one, as its row is by then claimed or gone.
        if (!unclaimed.step()) {
            unclaimed.reset();
            continue;
        }
        // The values are copied out before the reset, which ends access to the row; the reset in
        // turn is needed before the statement can be bound for the next identifier.
        const QString language = unclaimed.text("target_language");
        const QString key = unclaimed.text("normalized_unit");
        unclaimed.reset();
        accountHolds.bindAll(language, key, accountId);
        const bool held = accountHolds.step();
        accountHolds.reset();
        // If the account already holds "ice cream", the unclaimed "ice cream" row is removed and
        // the account's row stays untouched. Otherwise the row itself changes owner.
        if (held) {
            remove.bindAll(id).run();
        } else {
            mark.bindAll(accountId, id).run();
            // Settles the note by word, whichever account it named: a word owed to one account but
            // claimed by another is no longer owed.
            paid.bindAll(id).run();
        }
    }
}

void LocalStore::oweClaims(const QStringList& wordClientRowIds, const QString& accountId) {
    sqlite::Database& database = db();
    if (wordClientRowIds.isEmpty())
        return;
    sqlite::Transaction transaction(database);
    {
        // Selecting from words makes the insert add nothing for a claimed or unknown identifier.
        // Replacing an earlier note depends on owed_claims being unique by word.
        sqlite::Statement owe = database.prepare(
            "INSERT OR REPLACE INTO owed_claims(word_client_row_id, account_id)"
            " SELECT client_row_id, ? FROM words WHERE client_row_id = ? AND claimed = 0");
        for (const QString& id : wordClientRowIds)
            owe.bindAll(accountId, id).run();
    }
    transaction.commit();
}

QStringList LocalStore::owedClaims(const QString& accountId) {
    // The join leaves out notes whose word row no longer exists. Unlike the word lists, this one
    // runs oldest first.
    sqlite::Statement owed = db().prepare("SELECT o.word_client_row_id FROM owed_claims o"
                                          " JOIN words w ON w.client_row_id = o.word_client_row_id"
                                          " WHERE o.account_id = ? AND w.claimed = 0"
                                          " ORDER BY w.created_at, w.client_row_id");
    owed.bindAll(accountId);
    QStringList ids;
    while (owed.step())
        ids << owed.text("word_client_row_id");
    return ids;
}

int LocalStore::deleteAccountWords(const QString& accountId) {
    sqlite::Database& database = db();
    // Claimed first, the words owed to the account go with the rest.
    const QStringList owed = owedClaims(accountId);
    sqlite::Transaction transaction(database);
    claimWithin(database, owed, accountId);
    // Must run while the account's words still exist, since they name the units to clear. Any
    // other row of the unit, even a softly deleted one, keeps the explanation. IS NOT also counts
    // a claimed row with a NULL account as another's, where <> would yield NULL and miss it.
    database
        .prepare("DELETE FROM word_explanations WHERE (target_language, normalized_unit) IN"
                 " (SELECT target_language, normalized_unit FROM words"
                 "  WHERE claimed = 1 AND claimed_account_id = ?1)"
                 " AND NOT EXISTS (SELECT 1 FROM words AS other"
                 "  WHERE other.target_language = word_explanations.target_language"
                 "  AND other.normalized_unit = word_explanations.normalized_unit"
                 "  AND (other.claimed = 0 OR other.claimed_account_id IS NOT ?1))")
        .bindAll(accountId)
        .run();
    // Contexts are found through their words, so they have to go before them.
    database
        .prepare("DELETE FROM word_contexts WHERE word_client_row_id IN"
                 " (SELECT client_row_id FROM words WHERE claimed = 1 AND claimed_account_id = ?)")
        .bindAll(accountId)
        .run();
    sqlite::Statement words =
        database.prepare("DELETE FROM words WHERE claimed = 1 AND claimed_account_id = ?");
    words.bindAll(accountId).run();
    // Read straight after the delete from words, because SQLite reports the rows of the latest
    // change only. An account holding 3 words and owed 2 units it lacks gets 5; contexts and
    // explanations are not counted.
    const int deleted = database.changes();
    transaction.commit();
    return deleted;
}

} // namespace tarvelo::local_store
