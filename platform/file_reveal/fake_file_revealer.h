#pragma once

#include "platform/file_reveal/file_revealer.h"

#include <QStringList>

namespace tarvelo::platform {

// For tests: records what was revealed; `succeeds` decides the answer.
class FakeFileRevealer : public FileRevealer {
public:
    void reveal(const QString& path, std::function<void(bool shown)> done) override {
        revealed.append(path);
        done(succeeds);
    }

    QStringList revealed;
    bool succeeds = true;
};

} // namespace tarvelo::platform
