/*
 * Reads and writes the contexts table inside a transaction the caller has opened. list, find and
 * remove match the account in their SQL, and editText relies on find for that before it updates by
 * id alone. add, hasText and saveMeanings do not compare the account, so the caller must pass ids
 * it already knows to belong to it.
 */
#include "backend/words/src/context_rows.h"

#include "backend/storage/src/random_ids.h"

namespace tarvelo::backend::words::context_rows {

using storage::Value;

namespace {

// An absent value is stored as NULL, not as an empty string.
Value orNull(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value(nullptr);
}

// NULL keeps a missing span apart from one that starts at 0.
Value orNull(const std::optional<std::int64_t>& number) {
    return number ? Value(*number) : Value(nullptr);
}

} // namespace

std::vector<api::ContextView> list(storage::Transaction& tx, const std::string& accountId,
                                   const std::string& wordId) {
    std::vector<api::ContextView> contexts;
    // The id settles the order of contexts with the same time, which happens when one claim adds
    // several sentences to a word under a single `now`.
    for (const storage::Row& row :
         tx.query("SELECT * FROM contexts WHERE account_id = ? AND word_id = ?"
                  " ORDER BY created_at DESC, id DESC",
                  {accountId, wordId})) {
        api::ContextView view;
        view.id = QString::fromStdString(row.text("id"));
        view.wordId = QString::fromStdString(row.text("word_id"));
        view.contextLanguage = api::optionalQString(row.optionalText("context_language"));
        view.contextText = QString::fromStdString(row.text("context_text"));
        view.spanStart = row.optionalInteger("span_start");
        view.spanEnd = row.optionalInteger("span_end");
        view.sentenceMeaning = api::optionalQString(row.optionalText("sentence_meaning"));
        view.wordMeaning = api::optionalQString(row.optionalText("word_meaning"));
        view.createdAt = row.integer("created_at");
        contexts.push_back(std::move(view));
    }
    return contexts;
}

// The join brings the unit and language of the word along. The word's deleted_at is not looked at,
// so a context is found even while its word is in the recently deleted list.
std::optional<SavedContext> find(storage::Transaction& tx, const std::string& accountId,
                                 const std::string& contextId) {
    const auto row = tx.single("SELECT c.id, c.word_id, c.context_text, c.context_language,"
                               " w.surface_unit, w.target_language"
                               " FROM contexts c JOIN words w ON w.id = c.word_id"
                               " WHERE c.account_id = ? AND c.id = ?",
                               {accountId, contextId});
    if (!row)
        return std::nullopt;
    return SavedContext{row->text("id"),
                        row->text("word_id"),
                        row->text("context_text"),
                        row->text("surface_unit"),
                        row->text("target_language"),
                        row->optionalText("context_language")};
}

std::string add(storage::Transaction& tx, const std::string& accountId, const std::string& wordId,
                const NewContext& context, std::int64_t now) {
    // The id is made here and not by the database, so it can be returned without reading the row
    // back.
    const std::string id = storage::newRowId();
    tx.execute("INSERT INTO contexts (id, word_id, account_id, context_language, context_text,"
               " span_start, span_end, sentence_meaning, word_meaning, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, wordId, accountId, orNull(context.contextLanguage), context.text,
                orNull(context.spanStart), orNull(context.spanEnd), orNull(context.sentenceMeaning),
                orNull(context.wordMeaning), now});
    return id;
}

// The text is compared within one word; the same sentence may be stored again under another word.
bool hasText(storage::Transaction& tx, const std::string& wordId, const std::string& text) {
    return tx
        .single("SELECT 1 AS found FROM contexts WHERE word_id = ? AND context_text = ?",
                {wordId, text})
        .has_value();
}

bool editText(storage::Transaction& tx, const std::string& accountId, const std::string& contextId,
              const std::string& text) {
    const auto saved = find(tx, accountId, contextId);
    if (!saved)
        return false;
    const QString newText = QString::fromStdString(text);
    const QString unit = QString::fromStdString(saved->surfaceUnit);
    // Positions count UTF-16 units and the end is exclusive: the unit "Haus" in "Das haus ist alt"
    // gives start 4 and end 8. An empty unit is ruled out first because indexOf would match it at
    // position 0.
    const qsizetype at = unit.isEmpty() ? -1 : newText.indexOf(unit, 0, Qt::CaseInsensitive);
    const Value start = at < 0 ? Value(nullptr) : Value(std::int64_t(at));
    const Value end = at < 0 ? Value(nullptr) : Value(std::int64_t(at + unit.size()));
    // The id alone is enough here, as find has just matched it to the account in the same
    // transaction. Saving an unchanged text clears the meanings too, since the old and new texts
    // are not compared.
    tx.execute("UPDATE contexts SET context_text = ?, span_start = ?, span_end = ?,"
               " sentence_meaning = NULL, word_meaning = NULL WHERE id = ?",
               {text, start, end, contextId});
    return true;
}

// RETURNING gives back the deleted row, so an empty result means that no context had this id under
// this account.
bool remove(storage::Transaction& tx, const std::string& accountId, const std::string& contextId) {
    return !tx.query("DELETE FROM contexts WHERE account_id = ? AND id = ? RETURNING id",
                     {accountId, contextId})
                .empty();
}

// Replaces both meanings together. An id that matches no row changes nothing, and the caller is
// not told.
void saveMeanings(storage::Transaction& tx, const std::string& contextId,
                  const std::string& sentenceMeaning, const std::string& wordMeaning) {
    tx.execute("UPDATE contexts SET sentence_meaning = ?, word_meaning = ? WHERE id = ?",
               {sentenceMeaning, wordMeaning, contextId});
}

} // namespace tarvelo::backend::words::context_rows
