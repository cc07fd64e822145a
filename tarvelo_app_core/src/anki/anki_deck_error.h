#pragma once

#include <stdexcept>

namespace tarvelo::app_core::anki {

// A deck package that could not be written: the temporary folder, a file in it or the ZIP.
// Database failures arrive as the SQLite wrapper's own error instead.
class AnkiDeckError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvelo::app_core::anki
