#pragma once

#include <cstddef>
#include <string>

namespace tarvelo::backend::storage {

// `count` bytes from the kernel's cryptographically secure source. Throws StorageError
// when the source fails.
std::string randomBytes(std::size_t count);

// A random version-4 UUID in lower-case hexadecimal 8-4-4-4-12: the id of every new row.
std::string newRowId();

// `count` random bytes in unpadded base64url: tokens and handles that must not be guessed.
std::string randomToken(std::size_t count = 32);

} // namespace tarvelo::backend::storage
