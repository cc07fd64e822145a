/*
 * Builds a SQLite database under a temporary name and gives it its final name once it is complete.
 * The constructor creates the tables and opens one transaction, insert adds rows to it, and finish
 * commits, compacts, closes and renames, in that order. The connection pointer doubles as the mark
 * of an unfinished build: while it is set, the destructor closes it and deletes the temporary
 * file. No insert can follow finish, because the pointer is null by then.
 */
#include "backend/lexicon/src/import/lexicon_writer.h"

#include <cstdio>
#include <stdexcept>

namespace tarvelo::lexicon {

namespace {

// Read by backend/lexicon/src/lexicon.cpp; words are lower case, spaces between the words of
// a multi-word unit. Lists inside a column are separated by "\n".
constexpr const char* kSchema = R"(
CREATE TABLE synset(id INTEGER PRIMARY KEY, pos TEXT NOT NULL, words TEXT NOT NULL,
                    gloss TEXT NOT NULL, examples TEXT NOT NULL, related TEXT NOT NULL);
CREATE TABLE sense(word TEXT NOT NULL, pos TEXT NOT NULL, rank INTEGER NOT NULL,
                   synset INTEGER NOT NULL, tag_count INTEGER NOT NULL,
                   PRIMARY KEY(word, pos, rank)) WITHOUT ROWID;
CREATE TABLE exception(form TEXT NOT NULL, pos TEXT NOT NULL, base TEXT NOT NULL,
                       PRIMARY KEY(form, pos, base)) WITHOUT ROWID;
CREATE TABLE pronunciation(word TEXT NOT NULL, pos TEXT NOT NULL, ipa_us TEXT NOT NULL,
                           ipa_uk TEXT NOT NULL, PRIMARY KEY(word, pos)) WITHOUT ROWID;
CREATE TABLE origin(word TEXT PRIMARY KEY, core TEXT NOT NULL, evolution TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE translation(word TEXT NOT NULL, lang TEXT NOT NULL, pos TEXT NOT NULL, terms TEXT NOT NULL,
                         PRIMARY KEY(word, lang, pos)) WITHOUT ROWID;
CREATE TABLE known_word(word TEXT PRIMARY KEY) WITHOUT ROWID;
)";

// These counts must change together with kSchema. A table not named here counts as having one
// column, which is right for known_word.
int columnCount(const char* table) {
    const std::string name = table;
    if (name == "synset")
        return 6;
    if (name == "sense")
        return 5;
    if (name == "pronunciation" || name == "translation")
        return 4;
    if (name == "exception" || name == "origin")
        return 3;
    return 1;
}

} // namespace

LexiconWriter::LexiconWriter(std::string path)
    : _path(std::move(path))
    , _temporary(_path + ".partial") {
    // A file left by an interrupted run would already hold the tables, and CREATE TABLE would fail
    // on it.
    std::remove(_temporary.c_str());
    if (sqlite3_open(_temporary.c_str(), &_db) != SQLITE_OK)
        throw std::runtime_error("cannot create " + _temporary);
    // Without a journal nothing can be rolled back, which fits a build that is kept or discarded
    // as a whole. The page size is set while the database has no tables yet.
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;");
    exec(kSchema);
    // One transaction spans the inserts up to finish; otherwise SQLite would commit after each
    // row.
    exec("BEGIN");
}

LexiconWriter::~LexiconWriter() {
    if (_db) {
        sqlite3_close(_db);
        std::remove(_temporary.c_str());
    }
}

void LexiconWriter::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases the buffer it lives in.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

void LexiconWriter::insert(const char* table, const std::vector<std::string>& values) {
    const int columns = columnCount(table);
    if (static_cast<int>(values.size()) != columns)
        throw std::logic_error(std::string("wrong column count for ") + table);
    // A table name cannot be a bound parameter, so it is put into the text. For origin, with three
    // columns, this gives "INSERT INTO origin VALUES(?,?,?)".
    std::string sql = std::string("INSERT INTO ") + table + " VALUES(?";
    for (int i = 1; i < columns; ++i)
        sql += ",?";
    sql += ")";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(_db));
    // Parameters count from 1. SQLITE_STATIC makes SQLite use the strings in place, which holds
    // because values outlives the statement. Text bound to an INTEGER column is stored as a number
    // through the column's affinity.
    for (int i = 0; i < columns; ++i)
        sqlite3_bind_text(statement, i + 1, values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_STATIC);
    const int result = sqlite3_step(statement);
    // Finalized before the result is tested, so that the throw below does not leave the statement
    // open.
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(_db) + " in " + table);
}

void LexiconWriter::finish() {
    exec("COMMIT");
    // VACUUM cannot run inside a transaction, so it has to follow the COMMIT.
    exec("VACUUM");
    if (sqlite3_close(_db) != SQLITE_OK)
        throw std::runtime_error("cannot close " + _temporary);
    // Keeps the destructor from closing the connection again and from deleting the file.
    _db = nullptr;
    if (std::rename(_temporary.c_str(), _path.c_str()) != 0)
        throw std::runtime_error("cannot move the lexicon to " + _path);
}

} // namespace tarvelo::lexicon
