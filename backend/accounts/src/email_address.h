#pragma once

#include <optional>
#include <string>

namespace tarvelo::backend::accounts {

// The address as accounts are keyed by it: trimmed and lower-cased. None when it cannot be
// an address: empty, longer than 254, not one "@" between a local part and a domain with a
// dot, or holding white space or control characters.
std::optional<std::string> normalizedEmail(const std::string& typed);

} // namespace tarvelo::backend::accounts
