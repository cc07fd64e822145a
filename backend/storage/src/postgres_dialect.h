#pragma once

#include <string>

namespace tarvelo::backend::storage {

// The portable SQL as PostgreSQL reads it: each "?" placeholder outside quotes becomes $1,
// $2, … in order. The one place where the engines' dialects differ.
std::string postgresStatement(const std::string& sql);

} // namespace tarvelo::backend::storage
