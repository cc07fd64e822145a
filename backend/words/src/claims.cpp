/*
 * Turns the rows an install sends into words of an account. claimRows checks and normalises the
 * rows without the database, then handles them in order inside one transaction, so a later row
 * sees what the earlier ones wrote. For a valid row, claimOne looks for an earlier claim, finds or
 * creates the word, stores the context and records the claim last. That record is what lets a
 * repeated request answer with the same word.
 */
#include "backend/words/src/claims.h"

#include "backend/storage/src/random_ids.h"
#include "backend/words/src/context_rows.h"
#include "backend/words/src/language_code.h"
#include "backend/words/src/previews.h"
#include "backend/words/src/word_rows.h"
#include "tarvelo_local_store/src/local_dedup_key.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QList>

namespace tarvelo::backend::words {
namespace {

using storage::Transaction;

// Counts whole code points, not UTF-16 units: an emoji outside the basic plane has size 2 in a
// QString but counts as 1 against the limits.
qsizetype codePoints(const QString& text) {
    return static_cast<qsizetype>(text.toUcs4().size());
}

// Account, install and client row id identify a claim together, so the same client row id from
// another install is not taken for a repeat.
std::optional<std::string> claimedWord(Transaction& tx, const std::string& accountId,
                                       const std::string& installId, const std::string& rowId) {
    const auto row = tx.single("SELECT word_id FROM claims"
                               " WHERE account_id = ? AND install_id = ? AND client_row_id = ?",
                               {accountId, installId, rowId});
    if (!row)
        return std::nullopt;
    return row->text("word_id");
}

// The word of the unit, created or brought back from the recently deleted list.
std::pair<std::string, bool> wordFor(Transaction& tx, const std::string& accountId,
                                     const QString& surface, const QString& key,
                                     const QString& language, std::int64_t now) {
    if (const auto row = tx.single("SELECT id FROM words WHERE account_id = ?"
                                   " AND target_language = ? AND normalized_unit = ?",
                                   {accountId, language.toStdString(), key.toStdString()})) {
        const std::string id = row->text("id");
        // The deleted_at condition leaves a live word untouched, its updated_at included. The
        // stored spelling stays as first claimed, since the new surface is not written.
        tx.execute("UPDATE words SET deleted_at = NULL, updated_at = ?"
                   " WHERE id = ? AND deleted_at IS NOT NULL",
                   {now, id});
        return {id, false};
    }
    const std::string id = storage::newRowId();
    // The surface was trimmed in checked(), so a space found here stands between words.
    const bool phrase = surface.contains(QLatin1Char(' '));
    // New words of one claim are dated apart in the order they came, so they sort as sent.
    const auto last =
        tx.single("SELECT MAX(created_at) AS last FROM words WHERE account_id = ?", {accountId});
    // With now = 1000 and the newest word at 1000, this word gets 1001 and the next one 1002; with
    // the newest at 400 it gets 1000. MAX returns one row even for an account without words,
    // holding NULL, so `last` can be read without a check and counts as 0. Deleted words take part
    // in the maximum too.
    const std::int64_t createdAt = std::max(now, last->optionalInteger("last").value_or(0) + 1);
    // The last three values are created_at, updated_at and due_at, so a new card is due from the
    // moment it is dated.
    tx.execute("INSERT INTO words (id, account_id, target_language, surface_unit,"
               " normalized_unit, normalization_version, is_phrase, pos, explanation_state,"
               " created_at, updated_at, deleted_at, fsrs_epoch, card_state, stability,"
               " difficulty, reps, lapses, learning_step, due_at, last_review_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, NULL, 'pending', ?, ?, NULL, 0, 'new', NULL, NULL,"
               " 0, 0, 0, ?, NULL)",
               {id, accountId, language.toStdString(), surface.toStdString(), key.toStdString(),
                std::string(kNormalizationVersion), std::int64_t(phrase), createdAt, createdAt,
                createdAt});
    return {id, true};
}

// Returns whether a context row was added. A sentence that is refused or already held does not
// stop the claim, and an invalid language code or an unknown or expired preview only leaves its
// own fields empty.
bool storeContext(Transaction& tx, const std::string& accountId, const std::string& wordId,
                  const api::ClaimContext& context, std::int64_t now) {
    if (text_rules::isBlank(context.text) || codePoints(context.text) > kMaxContextCodePoints)
        return false;
    const std::string text = context.text.toStdString();
    if (context_rows::hasText(tx, wordId, text))
        return false;
    context_rows::NewContext row{text, std::nullopt, context.spanStart, context.spanEnd, {}, {}};
    if (context.contextLanguage && isLanguageCode(*context.contextLanguage))
        row.contextLanguage = context.contextLanguage->toStdString();
    if (context.previewHandle) {
        // The meanings are copied into the context because the preview row is deleted after its
        // lifetime.
        if (const auto meanings = previews::find(tx, context.previewHandle->toStdString(), now)) {
            row.sentenceMeaning = meanings->sentenceMeaning;
            row.wordMeaning = meanings->wordMeaning;
        }
    }
    context_rows::add(tx, accountId, wordId, row, now);
    return true;
}

// Works from the raw JSON, since the row may not have parsed. The client row id is echoed when it
// is there as a string, so the sender can match the refusal to its row.
api::ClaimResult invalid(const api::Json& row) {
    api::ClaimResult result;
    if (row.is_object() && row.contains("client_row_id") && row["client_row_id"].is_string())
        result.clientRowId = QString::fromStdString(row["client_row_id"].get<std::string>());
    result.status = QStringLiteral("invalid");
    return result;
}

// A row as it came, checked and normalised before the transaction, so that the work the
// transaction does (and on a conflict does again) is the database's alone.
struct CheckedRow {
    api::Json json;
    std::optional<api::ClaimRow> row; // none for an invalid row
    QString surface;
    QString key;
};

// A row that fails a check comes back without `row` but with its JSON, from which invalid() builds
// the answer. The format error is caught here so that one malformed row does not end the whole
// batch.
CheckedRow checked(const api::Json& json) {
    CheckedRow checkedRow{json, std::nullopt, {}, {}};
    api::ClaimRow row;
    try {
        row = api::ClaimRow::fromJson(api::json_read::requireObject(json, "rows"));
    } catch (const api::FormatException&) {
        return checkedRow;
    }
    checkedRow.surface = text_rules::trimWhiteSpace(row.surfaceUnit);
    checkedRow.key = local_store::localDedupKey(checkedRow.surface, row.targetLanguage);
    // The length is measured after trimming, so spaces around a unit do not count against it. The
    // key is tested as well as the id because a word is looked up by its key, and an empty one
    // would identify nothing.
    if (row.clientRowId.isEmpty() || checkedRow.key.isEmpty() ||
        codePoints(checkedRow.surface) > kMaxUnitCodePoints || !isLanguageCode(row.targetLanguage))
        return checkedRow;
    checkedRow.row = std::move(row);
    return checkedRow;
}

api::ClaimResult claimOne(Transaction& tx, const std::string& accountId,
                          const std::string& installId, const CheckedRow& checkedRow,
                          std::int64_t now) {
    if (!checkedRow.row)
        return invalid(checkedRow.json);
    const api::ClaimRow& row = *checkedRow.row;
    api::ClaimResult result;
    result.clientRowId = row.clientRowId;
    const std::string rowId = row.clientRowId.toStdString();
    // This comes before wordFor, which would bring a deleted word back: repeating an old claim
    // must not undo a later deletion.
    if (const auto claimed = claimedWord(tx, accountId, installId, rowId)) {
        result.status = QStringLiteral("existing");
        result.wordId = QString::fromStdString(*claimed);
        result.contextStored = false;
        return result;
    }
    const auto [wordId, created] =
        wordFor(tx, accountId, checkedRow.surface, checkedRow.key, row.targetLanguage, now);
    result.status = created ? QStringLiteral("created") : QStringLiteral("existing");
    result.wordId = QString::fromStdString(wordId);
    // A row without a context gives false here and storeContext is not called.
    result.contextStored = row.context && storeContext(tx, accountId, wordId, *row.context, now);
    // Written once the word id is known. If the same client row id comes again later in the batch,
    // claimedWord finds this record.
    tx.execute("INSERT INTO claims (account_id, install_id, client_row_id, word_id, claimed_at)"
               " VALUES (?, ?, ?, ?, ?)",
               {accountId, installId, rowId, wordId, now});
    return result;
}

} // namespace

std::vector<api::ClaimResult> claimRows(storage::Database& database, const std::string& accountId,
                                        const std::string& installId, const api::Json& rows,
                                        std::int64_t now) {
    std::vector<CheckedRow> checkedRows;
    for (const api::Json& row : rows)
        checkedRows.push_back(checked(row));
    // The results are built inside the function, so a run repeated after a conflict starts with an
    // empty list and still gives one result per row.
    return database.transaction([&](Transaction& tx) {
        std::vector<api::ClaimResult> results;
        for (const CheckedRow& row : checkedRows)
            results.push_back(claimOne(tx, accountId, installId, row, now));
        return results;
    });
}

} // namespace tarvelo::backend::words
