#include "tests/support/local_dictd.h"

#include "tests/support/async_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace tarvelo::testing {
namespace {

const QString kDictionaries = QStringLiteral("/usr/share/dictd");

// Listening on port 0 lets the system choose an unused port. The probe closes on return, which
// leaves the number for dictd to bind. The result is 0 when listening fails.
quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

LocalDictd::LocalDictd() {
    // Standard error joins standard output, so the readAll() in start() returns both when dictd
    // never listens.
    _process.setProcessChannelMode(QProcess::MergedChannels);
}

LocalDictd::~LocalDictd() {
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        // A daemon still running five seconds after the request to end is killed, and the second
        // wait collects it.
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(5000);
    }
}

bool LocalDictd::start() {
    QByteArray config = "access { allow 127.0.0.1 }\n";
    for (const char* name : {"gcide", "wn"}) {
        const QString data =
            kDictionaries + u'/' + QLatin1String(name) + QStringLiteral(".dict.dz");
        const QString index = kDictionaries + u'/' + QLatin1String(name) + QStringLiteral(".index");
        if (!QFileInfo::exists(data) || !QFileInfo::exists(index)) {
            _error = data + QStringLiteral(" is missing: run scripts/install-deps");
            return false;
        }
        config += QByteArray("database ") + name + " { data " + data.toUtf8() + "\n index " +
                  index.toUtf8() + " }\n";
    }
    const QString configFile = _folder.filePath(QStringLiteral("dictd.conf"));
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        _error = QStringLiteral("cannot write ") + configFile;
        return false;
    }
    file.close();
    // Run as root, it drops to the dictd user before it reads its configuration.
    constexpr QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther;
    file.setPermissions(readable);
    // The folder needs the execute bits too: QTemporaryDir opens it to its owner alone, and
    // another user could not reach the file inside.
    QFile::setPermissions(_folder.path(), readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                              QFileDevice::ExeOther);
    _port = freePort();
    // In the foreground, so that it ends with the test.
    _process.start(QStringLiteral("/usr/sbin/dictd"),
                   {QStringLiteral("--config"), configFile, QStringLiteral("--port"),
                    QString::number(_port), QStringLiteral("--listen-to"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--pid-file"),
                    _folder.filePath(QStringLiteral("dictd.pid")), QStringLiteral("--debug"),
                    QStringLiteral("nodetach")});
    if (!_process.waitForStarted(10000)) {
        _error = QStringLiteral("dictd did not start: ") + _process.errorString();
        return false;
    }
    const bool listening = waitUntil(
        [&] {
            // Each try takes a new socket and gives it 200 ms.
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), _port);
            return socket.waitForConnected(200);
        },
        std::chrono::seconds(20));
    if (!listening)
        _error = QStringLiteral("dictd did not listen: ") + QString::fromUtf8(_process.readAll());
    return listening;
}

} // namespace tarvelo::testing
