#pragma once

#include <QString>
#include <functional>

namespace tarvelo::platform {

// Shows a file to the user in the file manager. Main thread; returns at once.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // `done` runs once, at once or on a later turn, with whether something showed the file
    // or its folder.
    virtual void reveal(const QString& path, std::function<void(bool shown)> done) = 0;
};

} // namespace tarvelo::platform
