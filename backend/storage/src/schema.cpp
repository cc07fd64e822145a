/*
 * Lists the SQL that builds the backend's tables and indexes, as steps of a version number and
 * statements, for the migration code to run against a Database. Order matters inside a step: a
 * table comes before its indexes and before the tables whose foreign keys name it, so accounts
 * leads, and words precedes contexts, claims and review_events. It matters between steps too, as
 * steps 2 and 4 index tables of step 1. Columns keep to TEXT, BIGINT and DOUBLE PRECISION, which
 * SQLite and PostgreSQL both accept and which match the string, integer and real values a query
 * can bind.
 */
#include "backend/storage/src/schema.h"

namespace tarvelo::backend::storage {

// Every row that belongs to an account reaches it through a foreign key with ON DELETE
// CASCADE, so deleting the account row deletes all of them.
const std::vector<Migration>& backendMigrations() {
    // Some keys carry rules that show as failed inserts. A word stays unique per account, language
    // and normalized unit even while its deleted_at is set, since the constraint does not look at
    // that column. sign_in_codes holds one code per address, while sign_in_requests has no key and
    // so takes repeats. A claim is unique per account, install and client row, a review event per
    // account and event id. The account_id of context_previews and metric_events may be null: such
    // rows belong to nobody and outlive every account deletion. The unique email of accounts still
    // lets many rows hold null.
    static const std::vector<Migration> migrations{
        {1,
         {
             "CREATE TABLE accounts ("
             " id TEXT PRIMARY KEY,"
             " email TEXT UNIQUE,"
             " provider TEXT NOT NULL,"
             " iana_timezone TEXT NOT NULL,"
             " explanation_language TEXT NOT NULL,"
             " explanation_follows_learning BIGINT NOT NULL,"
             " learning_language TEXT,"
             " reminder_enabled BIGINT NOT NULL,"
             " reminder_time TEXT,"
             " created_at BIGINT NOT NULL)",

             "CREATE TABLE sessions ("
             " token_hash TEXT PRIMARY KEY,"
             " account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
             " created_at BIGINT NOT NULL,"
             " expires_at BIGINT NOT NULL)",
             "CREATE INDEX sessions_by_account ON sessions (account_id)",

             // Keyed by address, not account: a code is asked for before any account exists.
             "CREATE TABLE sign_in_codes ("
             " email TEXT PRIMARY KEY,"
             " code_hash TEXT NOT NULL,"
             " salt TEXT NOT NULL,"
             " expires_at BIGINT NOT NULL,"
             " attempts BIGINT NOT NULL)",
             "CREATE TABLE sign_in_requests ("
             " email TEXT NOT NULL,"
             " requested_at BIGINT NOT NULL)",
             "CREATE INDEX sign_in_requests_by_email ON sign_in_requests (email, requested_at)",

             "CREATE TABLE words ("
             " id TEXT PRIMARY KEY,"
             " account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
             " target_language TEXT NOT NULL,"
             " surface_unit TEXT NOT NULL,"
             " normalized_unit TEXT NOT NULL,"
             " normalization_version TEXT NOT NULL,"
             " is_phrase BIGINT NOT NULL,"
             " pos TEXT,"
             " explanation_state TEXT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " updated_at BIGINT NOT NULL,"
             " deleted_at BIGINT,"
             " fsrs_epoch BIGINT NOT NULL,"
             " card_state TEXT NOT NULL,"
             " stability DOUBLE PRECISION,"
             " difficulty DOUBLE PRECISION,"
             " reps BIGINT NOT NULL,"
             " lapses BIGINT NOT NULL,"
             " learning_step BIGINT NOT NULL,"
             " due_at BIGINT,"
             " last_review_at BIGINT,"
             " UNIQUE (account_id, target_language, normalized_unit))",

             "CREATE TABLE contexts ("
             " id TEXT PRIMARY KEY,"
             " word_id TEXT NOT NULL REFERENCES words (id) ON DELETE CASCADE,"
             " account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
             " context_language TEXT,"
             " context_text TEXT NOT NULL,"
             " span_start BIGINT,"
             " span_end BIGINT,"
             " sentence_meaning TEXT,"
             " word_meaning TEXT,"
             " created_at BIGINT NOT NULL)",
             "CREATE INDEX contexts_by_word ON contexts (word_id, created_at)",

             "CREATE TABLE claims ("
             " account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
             " install_id TEXT NOT NULL,"
             " client_row_id TEXT NOT NULL,"
             " word_id TEXT NOT NULL REFERENCES words (id) ON DELETE CASCADE,"
             " claimed_at BIGINT NOT NULL,"
             " PRIMARY KEY (account_id, install_id, client_row_id))",

             "CREATE TABLE context_previews ("
             " handle TEXT PRIMARY KEY,"
             " account_id TEXT REFERENCES accounts (id) ON DELETE CASCADE,"
             " sentence_meaning TEXT NOT NULL,"
             " word_meaning TEXT NOT NULL,"
             " created_at BIGINT NOT NULL)",

             "CREATE TABLE review_events ("
             " account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
             " event_id TEXT NOT NULL,"
             " word_id TEXT NOT NULL REFERENCES words (id) ON DELETE CASCADE,"
             " rating BIGINT NOT NULL,"
             " client_review_ts BIGINT NOT NULL,"
             " source TEXT NOT NULL,"
             " applied_at BIGINT NOT NULL,"
             " PRIMARY KEY (account_id, event_id))",

             "CREATE TABLE metric_events ("
             " id TEXT PRIMARY KEY,"
             " account_id TEXT REFERENCES accounts (id) ON DELETE CASCADE,"
             " install_id TEXT NOT NULL,"
             " platform TEXT NOT NULL,"
             " app_version TEXT,"
             " event_type TEXT NOT NULL,"
             " client_row_id TEXT,"
             " client_ts BIGINT NOT NULL,"
             " metadata TEXT NOT NULL,"
             " received_at BIGINT NOT NULL)",
             "CREATE INDEX metric_events_by_age ON metric_events (received_at)",
         }},
        // A claim dates each new word after the account's newest.
        {2, {"CREATE INDEX words_by_age ON words (account_id, created_at)"}},
        // The accounts of social sign-in, by the provider's own id of the person.
        {3,
         {"CREATE TABLE account_identities ("
          " provider TEXT NOT NULL,"
          " subject TEXT NOT NULL,"
          " account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
          " PRIMARY KEY (provider, subject))",
          "CREATE INDEX account_identities_by_account ON account_identities (account_id)"}},
        // Expired rows are purged as new ones come: by index, not by reading the whole table,
        // which PostgreSQL's serializable transactions would also see as a conflict with
        // every insert into it.
        {4,
         {"CREATE INDEX sessions_by_expiry ON sessions (expires_at)",
          "CREATE INDEX sign_in_requests_by_age ON sign_in_requests (requested_at)",
          "CREATE INDEX context_previews_by_age ON context_previews (created_at)"}},
    };
    // The list is built on the first call; C++ makes other threads wait for a local static, so
    // servers starting together share one list. The CREATE statements have no IF NOT EXISTS, so a
    // step run a second time would fail: the store's record of applied steps has to decide what
    // still runs. Versions go 1, 2, 3, 4 in list order and the last one stands for the newest
    // schema, so a new step goes at the end with a higher number. A store at version 2, for
    // instance, still lacks account_identities with its index and the three indexes of step 4.
    return migrations;
}

} // namespace tarvelo::backend::storage
