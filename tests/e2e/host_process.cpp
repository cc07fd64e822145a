/*
 * Runs the programs an end-to-end test needs as child processes: the host, a fake backend and a
 * fake notification server. The host is followed through its collected output; the two fakes
 * announce on their output that they are ready and are then queried through log files of JSON
 * lines, read anew each time. launchAgainst and launchBundled set or remove the backend address
 * before the host starts, since a running process keeps the environment it was given. Each
 * destructor ends a process that still runs.
 */
#include "tests/e2e/host_process.h"

#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/desktop.h"
#include "tests/support/async_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tarvelo::e2e {

HostProcess::HostProcess() {
    _process.setProgram(QStringLiteral(TARVELO_HOST_EXECUTABLE));
    // Both output streams arrive in one, so collect and waitForLog see error output too.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Its windows are read through the accessibility bus, as a screen reader reads them. It
    // asks the session bus where that is: this Qt, told the address directly, never joins.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // Unless a test serves a feed, the automatic update check stays on this machine, where
    // nothing answers.
    if (!environment.contains(QStringLiteral("TARVELO_UPDATE_FEED_URL")))
        environment.insert(QStringLiteral("TARVELO_UPDATE_FEED_URL"),
                           QStringLiteral("http://127.0.0.1:9/feed.json"));
    _process.setProcessEnvironment(environment);
}

HostProcess::~HostProcess() {
    // A test that stops at a failed ASSERT never reaches terminate, so the host may still run
    // here.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

void HostProcess::setEnvironment(const QString& name, const QString& value) {
    // processEnvironment answers a copy, so the change counts only once it is set back, and only
    // for a later start.
    QProcessEnvironment environment = _process.processEnvironment();
    environment.insert(name, value);
    _process.setProcessEnvironment(environment);
}

void HostProcess::unsetEnvironment(const QString& name) {
    QProcessEnvironment environment = _process.processEnvironment();
    environment.remove(name);
    _process.setProcessEnvironment(environment);
}

QString HostProcess::waitForBundledBackend(std::chrono::milliseconds deadline) {
    const QString ready = QStringLiteral("Tarvelo: the backend is ready at ");
    if (!waitForLog(ready, deadline))
        return {};
    return _log.section(ready, 1).section(u'\n', 0, 0).trimmed();
}

bool HostProcess::start(const QStringList& arguments) {
    watchShownWindows();
    _process.setArguments(arguments);
    _process.start();
    return _process.waitForStarted(10000);
}

// Reading empties the process's buffer, so the text is kept in _log, where later waits can still
// find it.
void HostProcess::collect() {
    _log += QString::fromUtf8(_process.readAll());
}

// Text logged earlier counts, so a wait may return at once. Otherwise it reads in slices of at
// most 100 ms, which lets it notice the deadline or the host's end in between.
bool HostProcess::waitForLog(const QString& text, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (!_log.contains(text)) {
        if (timer.hasExpired() || _process.state() == QProcess::NotRunning) {
            // The last output may have come in just before the process ended, so it is collected
            // once more before giving up.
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
    // -1 stands for a host that did not end in time or crashed; otherwise the host's own exit code
    // is answered.
    if (!ended || _process.exitStatus() != QProcess::NormalExit)
        return -1;
    return _process.exitCode();
}

// xdotool prints one window id per line; with no match, or when it cannot run, the list is empty.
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
        // Asked to end first, and killed only after five seconds without an exit.
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(5000);
    }
}

bool FakeBackendProcess::start(const QByteArray& seed, const QString& folder, int port) {
    const QString seedFile = QDir(folder).filePath(QStringLiteral("seed.json"));
    QFile file(seedFile);
    // A short write counts as a failure too, so the backend is not started on a cut-off seed.
    if (!file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size())
        return false;
    // Closing writes out what is still buffered; the backend opens the file by its path and has to
    // find all of it.
    file.close();
    const QString logFile = QDir(folder).filePath(QStringLiteral("requests.jsonl"));
    _logFile = logFile;
    _process.setProgram(QStringLiteral(TARVELO_FAKE_BACKEND_EXECUTABLE));
    _process.setArguments({QStringLiteral("--port"), QString::number(port),
                           QStringLiteral("--seed"), seedFile, QStringLiteral("--log"), logFile});
    _process.start();
    if (!_process.waitForStarted(10000))
        return false;
    QDeadlineTimer timer(10000);
    QByteArray output;
    // The backend's first line is its base URL, which may arrive in pieces, so reading goes on
    // until a newline or ten seconds have passed. On a timeout without output the URL is empty and
    // the check below fails.
    while (!output.contains('\n') && !timer.hasExpired()) {
        _process.waitForReadyRead(100);
        output += _process.readAllStandardOutput();
    }
    _baseUrl = QString::fromUtf8(output).trimmed();
    return _baseUrl.startsWith(QStringLiteral("http://127.0.0.1:"));
}

QList<BackendRequest> FakeBackendProcess::requests() const {
    QFile file(_logFile);
    QList<BackendRequest> requests;
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // The piece after the last newline is empty and a half-written line does not parse; both
        // give an empty object and are skipped.
        if (entry.isEmpty())
            continue;
        // The logged body is a string that itself holds JSON, so it is parsed a second time. A
        // request without one gets a null value, which waitForRequest hands to matches as an empty
        // object.
        const QByteArray body = entry.value(QStringLiteral("body")).toString().toUtf8();
        requests << BackendRequest{entry.value(QStringLiteral("method")).toString(),
                                   entry.value(QStringLiteral("target")).toString(),
                                   body.isEmpty() ? QJsonValue()
                                                  : QJsonDocument::fromJson(body).object()};
    }
    return requests;
}

bool FakeBackendProcess::waitForRequest(const QString& method, const QString& path,
                                        const std::function<bool(const QJsonObject&)>& matches,
                                        std::chrono::milliseconds deadline) const {
    return testing::waitUntil(
        [&] {
            for (const BackendRequest& request : requests()) {
                // The path is matched as a prefix, so "/words" also accepts "/words?limit=5" and
                // "/words/7".
                if (request.method == method && request.target.startsWith(path) &&
                    matches(request.body.toObject()))
                    return true;
            }
            return false;
        },
        deadline);
}

QString FakeBackendProcess::requestsText() const {
    QStringList lines;
    for (const BackendRequest& request : requests())
        lines << request.method + u' ' + request.target;
    return lines.join(u'\n');
}

FakeNotificationServerProcess::~FakeNotificationServerProcess() {
    if (_process.state() != QProcess::NotRunning) {
        // It ends when its input closes.
        _process.closeWriteChannel();
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(5000);
    }
}

bool FakeNotificationServerProcess::start(const QString& logFile) {
    _logFile = logFile;
    _process.setProgram(QStringLiteral(TARVELO_FAKE_NOTIFICATION_SERVER_EXECUTABLE));
    _process.setArguments({QStringLiteral("--log"), logFile});
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start();
    // Started is not enough: "ready" comes once the server owns its bus name, and a host launched
    // earlier could find no notification service.
    return _process.waitForStarted(10000) && waitForOutput(QStringLiteral("ready"));
}

bool FakeNotificationServerProcess::waitForOutput(const QString& line) {
    QDeadlineTimer timer(10000);
    // Whole lines are compared, so a logged "invoked 12" does not answer a wait for "invoked 1".
    while (!_output.split(u'\n').contains(line)) {
        if (timer.hasExpired() || _process.state() == QProcess::NotRunning)
            return false;
        _process.waitForReadyRead(100);
        _output += QString::fromUtf8(_process.readAll());
    }
    return true;
}

QList<QJsonObject> FakeNotificationServerProcess::notifications() const {
    QFile file(_logFile);
    QList<QJsonObject> received;
    if (!file.open(QIODevice::ReadOnly))
        return received;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (!entry.isEmpty())
            received << entry;
    }
    return received;
}

QStringList FakeNotificationServerProcess::signInCodes() const {
    // Anchored at both ends, so a body with other text around the code is passed over. Codes stay
    // strings, which keeps leading zeros as in "004217".
    static const QRegularExpression sentCode(
        QStringLiteral("^Your Tarvelo sign-in code is (\\d{6})$"));
    QStringList codes;
    for (const QJsonObject& notification : notifications()) {
        const QRegularExpressionMatch match =
            sentCode.match(notification.value(QStringLiteral("body")).toString());
        if (match.hasMatch() &&
            notification.value(QStringLiteral("summary")) == QStringLiteral("Tarvelo"))
            codes << match.captured(1);
    }
    return codes;
}

// seen is the number of codes the caller knew before asking for another. With seen at 1, the wait
// ends when a second code is logged and answers the one at index 1.
QString FakeNotificationServerProcess::waitForSignInCode(qsizetype seen,
                                                         std::chrono::milliseconds deadline) const {
    QStringList codes;
    testing::waitUntil(
        [&] {
            codes = signInCodes();
            return codes.size() > seen;
        },
        deadline);
    // value answers an empty string when the index is out of range, which is how a timeout shows.
    return codes.value(seen);
}

// Writes one command line, such as "invoke 3 default", and waits for the server's answer, which it
// prints after emitting the signal.
bool FakeNotificationServerProcess::invokeAction(uint id, const QString& actionKey) {
    const QByteArray command = "invoke " + QByteArray::number(id) + ' ' + actionKey.toUtf8() + '\n';
    return _process.write(command) == command.size() &&
           waitForOutput(QStringLiteral("invoked ") + QString::number(id));
}

namespace {

// The log line comes first because it fails early when the host exits during start; only then is
// the window waited for. Either failure gives an empty id.
QString launched(HostProcess& host) {
    if (!host.start() || !host.waitForLog(QStringLiteral("Tarvelo: started;")))
        return {};
    return waitForWindow(QStringLiteral("^Tarvelo$"));
}

} // namespace

QString launchAgainst(HostProcess& host, const FakeBackendProcess& backend) {
    host.setEnvironment(QStringLiteral("TARVELO_API_BASE_URL"), backend.baseUrl());
    return launched(host);
}

QString launchBundled(HostProcess& host) {
    // The host's environment began as a copy of the test's own, so an address set there has to be
    // removed for the bundled backend to be used.
    host.unsetEnvironment(QStringLiteral("TARVELO_API_BASE_URL"));
    return launched(host);
}

} // namespace tarvelo::e2e
