#pragma once

#include "platform/file_dialog/save_dialog.h"

namespace tarvelo::platform {

// A QFileDialog in save mode, modal for the active window (else the main window, else
// free-standing), which is raised and activated first. Folders may be created there.
class QtSaveDialog : public SaveDialog {
public:
    void chooseLocation(const SaveDialogRequest& request,
                        std::function<void(std::optional<QString>)> done) override;
};

} // namespace tarvelo::platform
