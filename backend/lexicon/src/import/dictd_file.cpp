/*
 * Loads a dictd dictionary into memory and cuts its text into entries. The constructor first
 * unpacks the whole text, then walks the index line by line, decoding each offset and length into
 * a view of that text. The views own nothing, so an entry's text must not be used after the
 * DictdFile that holds it is gone.
 */
#include "backend/lexicon/src/import/dictd_file.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace tarvelo::lexicon {

namespace {

std::string inflate(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::string text;
    char buffer[1 << 16];
    int read = 0;
    // gzread returns 0 at the end of the data and a negative number on error, so the sign is kept
    // and the file closed before anything is thrown.
    while ((read = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(read));
    const bool failed = read < 0;
    gzclose(file);
    if (failed)
        throw std::runtime_error("cannot read " + path);
    return text;
}

// Reads the digits as one number in base 64, most significant first, not as base64-encoded bytes:
// "BA" is 1 * 64 + 0 = 64. No digits give 0.
size_t base64Number(std::string_view digits) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t value = 0;
    for (char digit : digits) {
        const size_t index = alphabet.find(digit);
        if (index == std::string_view::npos)
            throw std::runtime_error("bad offset in a dictd index");
        value = value * 64 + index;
    }
    return value;
}

} // namespace

DictdFile::DictdFile(const std::string& indexPath, const std::string& dictPath)
    : _text(inflate(dictPath)) {
    std::ifstream index(indexPath);
    if (!index)
        throw std::runtime_error("cannot open " + indexPath);
    std::string line;
    while (std::getline(index, line)) {
        const size_t first = line.find('\t');
        // Without a first tab the second search is skipped, as npos + 1 would wrap to 0 and search
        // from the start.
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos)
            continue;
        std::string headword = line.substr(0, first);
        if (headword.starts_with("00-database") || headword.starts_with("00database"))
            continue;
        const size_t offset =
            base64Number(std::string_view(line).substr(first + 1, second - first - 1));
        const size_t length = base64Number(std::string_view(line).substr(second + 1));
        // An entry may end exactly where the text ends.
        if (offset + length > _text.size())
            throw std::runtime_error("an entry of " + indexPath + " points past its text");
        _entries.push_back({std::move(headword), std::string_view(_text).substr(offset, length)});
    }
}

} // namespace tarvelo::lexicon
