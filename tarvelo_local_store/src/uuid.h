#pragma once

#include <QString>

namespace tarvelo::local_store {

// A random version-4 UUID, 36 characters of lower-case hexadecimal grouped 8-4-4-4-12,
// drawn from the operating system's cryptographically secure source. Any thread.
QString uuidV4();

} // namespace tarvelo::local_store
