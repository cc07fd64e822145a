#include "backend/storage/src/postgres_dialect.h"

namespace tarvelo::backend::storage {

std::string postgresStatement(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int placeholder = 0;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            // A doubled quote inside a literal closes and reopens it: the same result.
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++placeholder);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tarvelo::backend::storage
