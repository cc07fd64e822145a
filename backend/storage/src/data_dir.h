#pragma once

#include <string>

namespace tarvelo::backend::storage {

// Makes `path` the backend's data folder: created owner-only (0700) when missing, narrowed
// to 0700 when it is ours and wider. Answers the database file's path inside it. Throws
// StorageError when the path is not a folder, is not ours, or cannot be created.
std::string prepareDataDir(const std::string& path);

} // namespace tarvelo::backend::storage
