/*
 * Keeps previewed meanings under a random handle until they reach kLifetimeMs. Each save first
 * deletes the expired rows, and find tests the age itself because an expired row can remain until
 * the next save.
 */
#include "backend/words/src/previews.h"

#include "backend/storage/src/random_ids.h"

namespace tarvelo::backend::words::previews {

std::string save(storage::Transaction& tx, const std::optional<std::string>& accountId,
                 const Meanings& meanings, std::int64_t now) {
    const std::string handle = storage::randomToken(32);
    // The limits of the two methods meet: a row exactly kLifetimeMs old is deleted here and no
    // longer found by find.
    tx.execute("DELETE FROM context_previews WHERE created_at <= ?", {now - kLifetimeMs});
    tx.execute("INSERT INTO context_previews (handle, account_id, sentence_meaning,"
               " word_meaning, created_at) VALUES (?, ?, ?, ?, ?)",
               {handle, accountId ? storage::Value(*accountId) : storage::Value(nullptr),
                meanings.sentenceMeaning, meanings.wordMeaning, now});
    return handle;
}

// The handle alone selects the row, so a preview made while signed out can be found by a later
// claim. The row is left in place, and a repeated transaction finds it again.
std::optional<Meanings> find(storage::Transaction& tx, const std::string& handle,
                             std::int64_t now) {
    const auto row = tx.single("SELECT sentence_meaning, word_meaning FROM context_previews"
                               " WHERE handle = ? AND created_at > ?",
                               {handle, now - kLifetimeMs});
    if (!row)
        return std::nullopt;
    return Meanings{row->text("sentence_meaning"), row->text("word_meaning")};
}

} // namespace tarvelo::backend::words::previews
