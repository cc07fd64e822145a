#pragma once

#include "platform/file_dialog/save_dialog.h"

#include <QList>

namespace tarvelo::platform {

// For tests: records each request and answers `answer` at once (nothing = cancelled).
class FakeSaveDialog : public SaveDialog {
public:
    void chooseLocation(const SaveDialogRequest& request,
                        std::function<void(std::optional<QString>)> done) override {
        requests.append(request);
        done(answer);
    }

    std::optional<QString> answer;
    QList<SaveDialogRequest> requests;
};

} // namespace tarvelo::platform
