#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelo::lexicon {

class LexiconUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SenseRow {
    std::string pos; // a WordNet letter (n, v, a, r) or a GCIDE label
    int rank = 0;
    std::int64_t synset = 0;
    int tagCount = 0;
};

// A sense with its synset's gloss and examples, read in one query.
struct GlossedSense {
    SenseRow sense;
    std::string gloss;
    std::vector<std::string> examples;
};

struct SynsetRow {
    std::string pos;
    std::vector<std::string> words;
    std::string gloss;
    std::vector<std::string> examples;
    std::vector<std::int64_t> related;
};

// One read-only connection to the immutable lexicon file with its prepared statements. Used
// by one thread at a time (the pool hands it out); every query throws LexiconUnavailable
// when SQLite fails.
class ReadConnection {
public:
    explicit ReadConnection(const std::string& path);
    const std::string& path() const { return _path; }
    ~ReadConnection();
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;

    std::vector<SenseRow> senses(const std::string& word);
    std::vector<GlossedSense> glossedSenses(const std::string& word);
    bool hasWord(const std::string& word, char pos);
    std::vector<std::string> exceptionBases(const std::string& form, char pos);
    std::optional<SynsetRow> synset(std::int64_t id);
    // "" (any part of speech) and "v" (the verb where it sounds otherwise) → (US, UK).
    std::map<std::string, std::pair<std::string, std::string>>
    pronunciations(const std::string& word);
    std::optional<std::pair<std::string, std::vector<std::string>>> origin(const std::string& word);
    // part of speech letter or "" → translations.
    std::map<std::string, std::vector<std::string>> translations(const std::string& word,
                                                                 const std::string& lang);
    bool isKnownWord(const std::string& word);

private:
    sqlite3_stmt* statement(const char* sql);

    std::string _path;
    sqlite3* _db = nullptr;
    std::map<const char*, sqlite3_stmt*> _statements;
};

// Connections for concurrent readers: each call borrows one for its duration, and opens a
// new one when all are busy. Thread-safe.
class ConnectionPool {
public:
    explicit ConnectionPool(std::string path);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<ReadConnection> connection)
            : _pool(pool)
            , _connection(std::move(connection)) {}
        ~Lease() { _pool.giveBack(std::move(_connection)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ReadConnection& operator*() const { return *_connection; }
        ReadConnection* operator->() const { return _connection.get(); }

    private:
        ConnectionPool& _pool;
        std::unique_ptr<ReadConnection> _connection;
    };

    Lease borrow();

private:
    void giveBack(std::unique_ptr<ReadConnection> connection);

    std::string _path;
    std::mutex _mutex;
    std::vector<std::unique_ptr<ReadConnection>> _idle;
};

} // namespace tarvelo::lexicon
