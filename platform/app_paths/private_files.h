#pragma once

#include <QString>
#include <optional>

namespace tarvelo::platform {

// Creates `path` and any missing parents; the folder itself ends up owner-only (0700), also
// when it existed with wider rights. Answers an error description, or nothing on success.
std::optional<QString> ensurePrivateFolder(const QString& path);

// Makes an existing file owner read/write only (0600). Answers an error description, or
// nothing on success.
std::optional<QString> makeFilePrivate(const QString& path);

} // namespace tarvelo::platform
