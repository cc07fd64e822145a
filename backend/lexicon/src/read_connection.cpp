/*
 * Reads the lexicon through SQLite and turns its rows into plain structs, strings and maps that
 * outlive the query. Each lookup gets its SQL from the connection's statement cache, then runs it
 * through a Query, which binds, steps and finally resets it for the next call. Since the cached
 * statements hold the state of the running query, a connection serves one thread at a time. The
 * pool upholds this by moving a connection out of its idle list for the life of a Lease and taking
 * it back when the Lease ends.
 */
#include "backend/lexicon/src/read_connection.h"

#include <cstdlib>

namespace tarvelo::lexicon {

namespace {

// The file never changes while the backend runs: SQLite may skip locking and change checks.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        // These characters have a meaning in a URI, so a path holding them would be cut short or
        // decoded wrongly: "a#b" becomes "file:a%23b?immutable=1".
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Copies the column, because SQLite's pointer is good only until the next step or reset. NULL
// becomes an empty string, so callers cannot tell the two apart.
std::string text(sqlite3_stmt* statement, int column) {
    const unsigned char* value = sqlite3_column_text(statement, column);
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

// Split by hand: a string stream per column cost most of a lookup.
std::vector<std::string> lines(const std::string& joined) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start < joined.size()) {
        size_t end = joined.find('\n', start);
        if (end == std::string::npos)
            end = joined.size();
        // Empty lines are dropped: "a\n\nb" gives two items, and an empty column gives none.
        if (end > start)
            items.emplace_back(joined, start, end - start);
        start = end + 1;
    }
    return items;
}

// Reads integers separated by whitespace, "12 7" giving 12 and 7, and keeps what it has read when
// it meets anything else.
std::vector<std::int64_t> numbers(const std::string& text) {
    std::vector<std::int64_t> values;
    const char* at = text.c_str();
    while (*at) {
        char* end = nullptr;
        const long long value = std::strtoll(at, &end, 10);
        // strtoll leaves end at the start when it finds no number, as with trailing spaces;
        // without this stop the loop would never finish.
        if (end == at)
            break;
        values.push_back(value);
        at = end;
    }
    return values;
}

// Binds the arguments, steps through the rows and resets the statement, also on a throw.
class Query {
public:
    // Arguments fill ?1, ?2 and so on in list order, all bound as text. SQLITE_TRANSIENT makes
    // SQLite copy them, which is needed because the argument list is gone before the first step.
    Query(sqlite3* db, sqlite3_stmt* statement, std::initializer_list<std::string> arguments)
        : _db(db)
        , _statement(statement) {
        int index = 1;
        for (const std::string& argument : arguments)
            sqlite3_bind_text(statement, index++, argument.data(),
                              static_cast<int>(argument.size()), SQLITE_TRANSIENT);
    }
    // The statement goes back to the cache ready for reuse; SQLite refuses new bindings on one
    // that has been stepped and not reset.
    ~Query() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    // True while a row is ready to read, false at the end; any other result throws.
    bool next() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            throw LexiconUnavailable(std::string("lexicon query failed: ") + sqlite3_errmsg(_db));
        return false;
    }

private:
    sqlite3* _db;
    sqlite3_stmt* _statement;
};

} // namespace

ReadConnection::ReadConnection(const std::string& path)
    : _path(path) {
    // SQLITE_OPEN_URI is what makes SQLite parse the "file:" name and its immutable parameter.
    // SQLITE_OPEN_NOMUTEX drops the connection's own lock, so two threads must not use it at once.
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(immutableUri(path).c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails, and it must be closed. The
        // message is copied first because it belongs to that handle.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw LexiconUnavailable("cannot open the lexicon " + path + ": " + message);
    }
    // Connections read the file through one mapping of it rather than each through a page
    // cache of its own, so a connection opened under load starts warm.
    sqlite3_exec(_db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    // A file that is not a lexicon fails here rather than on the first request.
    try {
        // A missing table fails in statement(), an unreadable file there or in next(). An empty
        // sense table passes, since the result of next() is not looked at.
        Query(_db, statement("SELECT 1 FROM sense LIMIT 1"), {}).next();
    } catch (const LexiconUnavailable&) {
        // The destructor does not run when the constructor throws, so the cleanup is repeated
        // here. Statements go first: sqlite3_close refuses to close a connection that still has
        // some.
        for (auto& [sql, prepared] : _statements)
            sqlite3_finalize(prepared);
        sqlite3_close(_db);
        throw;
    }
}

ReadConnection::~ReadConnection() {
    for (auto& [sql, prepared] : _statements)
        sqlite3_finalize(prepared);
    sqlite3_close(_db);
}

// The cache is keyed by the address of the SQL, not its text, so callers must pass a string that
// lives as long as the connection, such as a literal. The connection owns the result and callers
// must not finalize it. As calls with the same SQL share one statement, two Query objects on it
// must not overlap.
sqlite3_stmt* ReadConnection::statement(const char* sql) {
    auto found = _statements.find(sql);
    if (found != _statements.end())
        return found->second;
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
        SQLITE_OK)
        throw LexiconUnavailable(std::string("not a lexicon: ") + sqlite3_errmsg(_db));
    _statements.emplace(sql, prepared);
    return prepared;
}

// The query asks for no order, so callers that depend on one sort the rows themselves, as
// chooseSense does by tagCount.
std::vector<SenseRow> ReadConnection::senses(const std::string& word) {
    static constexpr const char* sql =
        "SELECT pos, rank, synset, tag_count FROM sense WHERE word = ?1";
    sqlite3_stmt* s = statement(sql);
    Query query(_db, s, {word});
    std::vector<SenseRow> rows;
    while (query.next())
        rows.push_back({text(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int64(s, 2),
                        sqlite3_column_int(s, 3)});
    return rows;
}

// The join leaves out a sense whose synset has no row.
std::vector<GlossedSense> ReadConnection::glossedSenses(const std::string& word) {
    static constexpr const char* sql =
        "SELECT sense.pos, rank, synset, tag_count, gloss, examples FROM sense "
        "JOIN synset ON synset.id = sense.synset WHERE word = ?1";
    sqlite3_stmt* s = statement(sql);
    Query query(_db, s, {word});
    std::vector<GlossedSense> rows;
    while (query.next())
        rows.push_back({{text(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int64(s, 2),
                         sqlite3_column_int(s, 3)},
                        text(s, 4),
                        lines(text(s, 5))});
    return rows;
}

bool ReadConnection::hasWord(const std::string& word, char pos) {
    static constexpr const char* sql = "SELECT 1 FROM sense WHERE word = ?1 AND pos = ?2 LIMIT 1";
    // The temporary Query lasts until the end of this statement, so the cached statement is reset
    // before the caller gets the answer.
    return Query(_db, statement(sql), {word, std::string(1, pos)}).next();
}

std::vector<std::string> ReadConnection::exceptionBases(const std::string& form, char pos) {
    static constexpr const char* sql = "SELECT base FROM exception WHERE form = ?1 AND pos = ?2";
    sqlite3_stmt* s = statement(sql);
    Query query(_db, s, {form, std::string(1, pos)});
    std::vector<std::string> bases;
    while (query.next())
        bases.push_back(text(s, 0));
    return bases;
}

std::optional<SynsetRow> ReadConnection::synset(std::int64_t id) {
    static constexpr const char* sql =
        "SELECT pos, words, gloss, examples, related FROM synset WHERE id = ?1";
    sqlite3_stmt* s = statement(sql);
    // The id is bound as text like the other arguments; SQLite converts it for the comparison when
    // the column has integer affinity.
    Query query(_db, s, {std::to_string(id)});
    if (!query.next())
        return std::nullopt;
    // The row is copied into the result before query is destroyed and resets the statement.
    return SynsetRow{text(s, 0), lines(text(s, 1)), text(s, 2), lines(text(s, 3)),
                     numbers(text(s, 4))};
}

// Keyed by the pos column; if two rows share a pos, the later one read replaces the earlier.
std::map<std::string, std::pair<std::string, std::string>>
ReadConnection::pronunciations(const std::string& word) {
    static constexpr const char* sql =
        "SELECT pos, ipa_us, ipa_uk FROM pronunciation WHERE word = ?1";
    sqlite3_stmt* s = statement(sql);
    Query query(_db, s, {word});
    std::map<std::string, std::pair<std::string, std::string>> found;
    while (query.next())
        found[text(s, 0)] = {text(s, 1), text(s, 2)};
    return found;
}

std::optional<std::pair<std::string, std::vector<std::string>>>
ReadConnection::origin(const std::string& word) {
    static constexpr const char* sql = "SELECT core, evolution FROM origin WHERE word = ?1";
    sqlite3_stmt* s = statement(sql);
    Query query(_db, s, {word});
    if (!query.next())
        return std::nullopt;
    return std::pair{text(s, 0), lines(text(s, 1))};
}

// An empty map means there is no translation into lang; the language must match the stored tag, as
// nothing is shortened or replaced here.
std::map<std::string, std::vector<std::string>>
ReadConnection::translations(const std::string& word, const std::string& lang) {
    static constexpr const char* sql =
        "SELECT pos, terms FROM translation WHERE word = ?1 AND lang = ?2";
    sqlite3_stmt* s = statement(sql);
    Query query(_db, s, {word, lang});
    std::map<std::string, std::vector<std::string>> found;
    while (query.next())
        found[text(s, 0)] = lines(text(s, 1));
    return found;
}

bool ReadConnection::isKnownWord(const std::string& word) {
    static constexpr const char* sql = "SELECT 1 FROM known_word WHERE word = ?1";
    return Query(_db, statement(sql), {word}).next();
}

ConnectionPool::ConnectionPool(std::string path)
    : _path(std::move(path)) {
    // Opening one connection at once makes a missing or unsuitable file fail when the pool is
    // built, not at the first borrow.
    _idle.push_back(std::make_unique<ReadConnection>(_path));
}

ConnectionPool::Lease ConnectionPool::borrow() {
    {
        std::lock_guard lock(_mutex);
        if (!_idle.empty()) {
            // The most recently returned connection is lent first, with its statements already
            // prepared.
            std::unique_ptr<ReadConnection> connection = std::move(_idle.back());
            _idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    // Opened after the lock is released, so a slow open does not hold up other borrowers. If it
    // throws, no Lease exists and nothing is given back.
    return Lease(*this, std::make_unique<ReadConnection>(_path));
}

// Called as a Lease is destroyed, so the pool must outlive its leases. Connections stay open until
// the pool goes, and their number settles at the most ever borrowed at once.
void ConnectionPool::giveBack(std::unique_ptr<ReadConnection> connection) {
    std::lock_guard lock(_mutex);
    _idle.push_back(std::move(connection));
}

} // namespace tarvelo::lexicon
