#pragma once

#include <QString>

namespace tarvelo::capture_native {

// Where the host wrote an export, and whether the file manager (or the file's folder)
// actually opened on it.
struct SavedExport {
    QString path;
    bool revealed = false;

    bool operator==(const SavedExport&) const = default;
};

} // namespace tarvelo::capture_native
