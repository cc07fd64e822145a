#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tarvelo::platform {

struct SaveDialogRequest {
    // Proposed in the name field; a bare file name.
    QString suggestedName;
    // A name filter such as "CSV document (*.csv)", or empty to allow any file.
    QString nameFilter;
};

// Asks the user where to save a file. Main thread; does not block it.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // `done` runs once, on the main thread, with the chosen absolute path, or with nothing
    // when the user cancelled.
    virtual void chooseLocation(const SaveDialogRequest& request,
                                std::function<void(std::optional<QString>)> done) = 0;
};

} // namespace tarvelo::platform
