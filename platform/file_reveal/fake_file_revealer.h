#pragma once

#include "platform/file_reveal/file_revealer.h"

#include <QStringList>

namespace tarvelo::platform {

// For tests: records what was revealed.
class FakeFileRevealer : public FileRevealer {
public:
    void reveal(const QString& path) override { revealed.append(path); }

    QStringList revealed;
};

} // namespace tarvelo::platform
