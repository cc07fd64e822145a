#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::lexicon {

// A dictionary in the dictd format: a tab-separated index of headwords with base64 offsets
// and lengths, and the dictzip'd text they point into (read whole; dictzip is gzip).
class DictdFile {
public:
    struct Entry {
        std::string headword;
        std::string_view text;
    };

    // Throws std::runtime_error when a file is missing or unreadable.
    DictdFile(const std::string& indexPath, const std::string& dictPath);

    // In index order; "00-database-…" headers left out.
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::string _text;
    std::vector<Entry> _entries;
};

} // namespace tarvelo::lexicon
