/*
 * Prepares the backend's data folder and answers where the database file goes. A check that fails
 * throws, so a returned path means the folder passed them all.
 */
#include "backend/storage/src/data_dir.h"

#include "backend/storage/src/database.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo::backend::storage {

std::string prepareDataDir(const std::string& path) {
    if (path.empty())
        throw StorageError("the data folder is not given");
    std::error_code error;
    const std::filesystem::path folder(path);
    // An error here is left to the mkdir below, which fails when the parent is still missing.
    // Parents made here get default permissions; only the data folder is narrowed.
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        throw StorageError("cannot create " + path + ": " + std::strerror(errno));
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw StorageError(path + " is not a folder");
    if (info.st_uid != ::getuid())
        throw StorageError(path + " belongs to another user");
    if ((info.st_mode & 07777) != S_IRWXU && ::chmod(path.c_str(), S_IRWXU) != 0)
        throw StorageError("cannot make " + path + " owner-only: " + std::strerror(errno));
    return (folder / "backend.sqlite").string();
}

} // namespace tarvelo::backend::storage
