#pragma once

#include <string>

namespace tarvelo::backend::accounts {

// SHA-256 of `text` in lower-case hexadecimal: how tokens and codes are kept.
std::string sha256Hex(const std::string& text);

// Equal texts, compared in a time that does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

} // namespace tarvelo::backend::accounts
