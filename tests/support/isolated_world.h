#pragma once

#include <QTemporaryDir>

namespace tarvelo::testing {

// Points HOME and every XDG folder at a fresh temporary folder before anything reads
// settings or paths, so no test sees the developer's own files. Lives for the whole test
// run; the folder is removed at exit.
class IsolatedWorld {
public:
    IsolatedWorld();
    QString root() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

} // namespace tarvelo::testing
