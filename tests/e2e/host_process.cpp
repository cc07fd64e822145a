#include "tests/e2e/host_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tarvelo::e2e {

HostProcess::HostProcess() {
    _process.setProgram(QStringLiteral(TARVELO_HOST_EXECUTABLE));
    _process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Unless a test serves a feed, the automatic update check stays on this machine, where
    // nothing answers.
    if (!environment.contains(QStringLiteral("TARVELO_UPDATE_FEED_URL")))
        environment.insert(QStringLiteral("TARVELO_UPDATE_FEED_URL"),
                           QStringLiteral("http://127.0.0.1:9/feed.json"));
    _process.setProcessEnvironment(environment);
}

HostProcess::~HostProcess() {
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

void HostProcess::setEnvironment(const QString& name, const QString& value) {
    QProcessEnvironment environment = _process.processEnvironment();
    environment.insert(name, value);
    _process.setProcessEnvironment(environment);
}

bool HostProcess::start(const QStringList& arguments) {
    _process.setArguments(arguments);
    _process.start();
    return _process.waitForStarted(10000);
}

void HostProcess::collect() {
    _log += QString::fromUtf8(_process.readAll());
}

bool HostProcess::waitForLog(const QString& text, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (!_log.contains(text)) {
        if (timer.hasExpired() || _process.state() == QProcess::NotRunning) {
            collect();
            return _log.contains(text);
        }
        _process.waitForReadyRead(100);
        collect();
    }
    return true;
}

int HostProcess::terminate(std::chrono::milliseconds deadline) {
    _process.terminate();
    return waitForExit(deadline);
}

int HostProcess::waitForExit(std::chrono::milliseconds deadline) {
    // waitForFinished answers false for a process that ended already.
    const bool ended =
        _process.state() == QProcess::NotRunning || _process.waitForFinished(int(deadline.count()));
    collect();
    if (!ended || _process.exitStatus() != QProcess::NormalExit)
        return -1;
    return _process.exitCode();
}

QStringList findWindows(const QString& titlePattern) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), titlePattern});
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace tarvelo::e2e

namespace tarvelo::e2e {

FakeBackendProcess::~FakeBackendProcess() {
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(5000);
    }
}

bool FakeBackendProcess::start(const QString& seedFile, const QString& logFile) {
    _process.setProgram(QStringLiteral(TARVELO_FAKE_BACKEND_EXECUTABLE));
    _process.setArguments({QStringLiteral("--seed"), seedFile, QStringLiteral("--log"), logFile});
    _process.start();
    if (!_process.waitForStarted(10000))
        return false;
    QDeadlineTimer timer(10000);
    QByteArray output;
    while (!output.contains('\n') && !timer.hasExpired()) {
        _process.waitForReadyRead(100);
        output += _process.readAllStandardOutput();
    }
    _baseUrl = QString::fromUtf8(output).trimmed();
    return _baseUrl.startsWith(QStringLiteral("http://127.0.0.1:"));
}

} // namespace tarvelo::e2e
