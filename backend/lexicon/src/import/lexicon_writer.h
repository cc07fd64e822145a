#pragma once

#include <sqlite3.h>
#include <string>
#include <vector>

namespace tarvelo::lexicon {

// Writes the lexicon's SQLite file. Rows go in as they are given; the importer gives them
// sorted, and the file is vacuumed on `finish`, so the same rows make the same bytes.
// Writes to a temporary file beside `path` and renames it there on `finish`; throws
// std::runtime_error on any SQLite failure.
class LexiconWriter {
public:
    explicit LexiconWriter(std::string path);
    ~LexiconWriter();
    LexiconWriter(const LexiconWriter&) = delete;
    LexiconWriter& operator=(const LexiconWriter&) = delete;

    // `table` is one of the schema's tables; values bind in column order (text or integer).
    void insert(const char* table, const std::vector<std::string>& values);
    void finish();

private:
    void exec(const std::string& sql);

    std::string _path;
    std::string _temporary;
    sqlite3* _db = nullptr;
};

} // namespace tarvelo::lexicon
