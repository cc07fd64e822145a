/*
 * Turns rows of the words table into api::Word values, and reads words or sets their deletion mark
 * for one account. list and find select whole rows and hand them to fromRow, which needs the
 * columns it reads to be in the result. Both return deleted words too, with deletedAt set, so a
 * caller that wants live words must filter them.
 */
#include "backend/words/src/word_rows.h"

namespace tarvelo::backend::words::word_rows {

api::Word fromRow(const storage::Row& row) {
    api::Word word;
    word.id = QString::fromStdString(row.text("id"));
    word.userId = QString::fromStdString(row.text("account_id"));
    word.targetLanguage = QString::fromStdString(row.text("target_language"));
    word.surfaceUnit = QString::fromStdString(row.text("surface_unit"));
    word.normalizedUnit = QString::fromStdString(row.text("normalized_unit"));
    word.targetNormalizationVersion = QString::fromStdString(row.text("normalization_version"));
    word.isPhrase = row.flag("is_phrase");
    word.pos = api::optionalQString(row.optionalText("pos"));
    word.explanationState =
        api::explanationStateFromWire(QString::fromStdString(row.text("explanation_state")));
    word.fsrsEpoch = row.integer("fsrs_epoch");
    word.createdAt = row.integer("created_at");
    word.updatedAt = row.integer("updated_at");
    word.deletedAt = row.optionalInteger("deleted_at");
    // A card is reported once it has been rated; a new one has no schedule to show.
    if (row.integer("reps") > 0) {
        // A new word is stored with NULL stability and difficulty. The test on reps keeps such a
        // row away from these reads, which are not the optional kind; last_review_at alone is read
        // as possibly NULL.
        api::WordFsrs fsrs;
        fsrs.stability = row.real("stability");
        fsrs.difficulty = row.real("difficulty");
        fsrs.dueAt = row.integer("due_at");
        fsrs.state = api::cardStateFromWire(QString::fromStdString(row.text("card_state")));
        fsrs.reps = row.integer("reps");
        fsrs.lapses = row.integer("lapses");
        fsrs.lastReviewAt = row.optionalInteger("last_review_at");
        word.fsrs = fsrs;
    }
    return word;
}

// Newest first, with the id deciding between words of the same time so that the order does not
// vary from call to call.
std::vector<api::Word> list(storage::Transaction& tx, const std::string& accountId) {
    std::vector<api::Word> words;
    for (const storage::Row& row : tx.query("SELECT * FROM words WHERE account_id = ?"
                                            " ORDER BY created_at DESC, id",
                                            {accountId}))
        words.push_back(fromRow(row));
    return words;
}

// A word of another account gives the same empty answer as an id that does not exist.
std::optional<api::Word> find(storage::Transaction& tx, const std::string& accountId,
                              const std::string& wordId) {
    const auto row =
        tx.single("SELECT * FROM words WHERE account_id = ? AND id = ?", {accountId, wordId});
    if (!row)
        return std::nullopt;
    return fromRow(*row);
}

// Deletes and restores with one statement: a time in `deletedAt` marks the word, none clears the
// mark. The row itself stays, which is what lets a later claim of the same unit bring the word
// back. updated_at moves to `now` even when the mark was already as asked.
bool setDeleted(storage::Transaction& tx, const std::string& accountId, const std::string& wordId,
                std::optional<std::int64_t> deletedAt, std::int64_t now) {
    const storage::Value deleted = deletedAt ? storage::Value(*deletedAt) : storage::Value(nullptr);
    // RETURNING gives one row for the word that was updated, so an empty result, answered as
    // false, means that the account has no such word.
    return !tx.query("UPDATE words SET deleted_at = ?, updated_at = ?"
                     " WHERE account_id = ? AND id = ? RETURNING id",
                     {deleted, now, accountId, wordId})
                .empty();
}

} // namespace tarvelo::backend::words::word_rows
