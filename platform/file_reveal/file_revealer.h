#pragma once

#include <QString>

namespace tarvelo::platform {

// Shows a file to the user in the file manager. Main thread; returns at once.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const QString& path) = 0;
};

} // namespace tarvelo::platform
