#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace tarvelo::testing {

// Debian's dictd with the English dictionaries scripts/install-deps installs (GCIDE and
// WordNet), on 127.0.0.1 at a free port of its own, so that no test meets the computer's own
// DICT server. Ended with the object.
class LocalDictd {
public:
    LocalDictd();
    ~LocalDictd();

    // False when it did not come up; error() says why.
    bool start();
    quint16 port() const { return _port; }
    QString error() const { return _error; }

private:
    QTemporaryDir _folder;
    QProcess _process;
    quint16 _port = 0;
    QString _error;
};

} // namespace tarvelo::testing
