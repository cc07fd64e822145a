/*
 * Runs one child process and turns its output, errors and exit into a single answer for callers.
 * start() launches it and arms a timer; readOutput() moves the state to ready on a line readyUrl()
 * accepts, while a timeout, a failed launch or an unrequested exit goes through fail(). Both
 * routes meet in settle(), which hands the address or the message to the callbacks whenKnown()
 * queued. A ready backend can still turn failed, but a failed one stays so. stop() sets _stopping
 * first, so that ended() does not take a requested exit for a failure.
 */
#include "host_app/backend/bundled_backend.h"

#include "platform/app_paths/app_paths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tarvelo::host_app {
namespace {

const QByteArray kReadyPrefix = "tarvelo-backend listening on ";
// Lines longer than this are cut: the backend's own lines are short.
constexpr qsizetype kMaxLine = 4096;

QString couldNotStart(const QString& reason) {
    return QStringLiteral("Tarvelo’s backend couldn’t start: %1").arg(reason);
}

// The complete lines at the front of `buffer`, taken out of it; a line longer than the
// limit is taken as it stands.
QList<QByteArray> takeLines(QByteArray& buffer) {
    QList<QByteArray> lines;
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0) {
            // An unfinished line stays in the buffer for the next read, so one split across two
            // reads arrives whole. Past 4096 bytes it is taken as it is, which bounds the buffer;
            // what follows then counts as a new line.
            if (buffer.size() > kMaxLine)
                lines << std::exchange(buffer, {});
            return lines;
        }
        lines << buffer.left(std::min(end, kMaxLine)).trimmed();
        buffer.remove(0, end + 1);
    }
}

} // namespace

BundledBackend::BundledBackend(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options)) {
    _readyTimer.setSingleShot(true);
    connect(&_readyTimer, &QTimer::timeout, this, [this] {
        fail(
            QStringLiteral("Tarvelo’s backend didn’t start within %1 seconds.")
                .arg(
                    std::chrono::duration_cast<std::chrono::seconds>(_options.readyLimit).count()));
    });
    connect(&_process, &QProcess::readyReadStandardOutput, this, &BundledBackend::readOutput);
    connect(&_process, &QProcess::readyReadStandardError, this, &BundledBackend::readErrors);
    connect(&_process, &QProcess::finished, this, &BundledBackend::ended);
    // QProcess emits no finished() when the launch itself fails, so ended() never hears of it. A
    // crash does emit it and is left to ended().
    connect(&_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(couldNotStart(QStringLiteral("%1 can’t be run (%2).")
                                   .arg(_options.program, _process.errorString())));
    });
    // The kernel ends the backend when the host dies without stopping it; a host that died
    // before this ran leaves the backend with another parent, so it ends at once.
    const pid_t host = getpid();
    // Runs in the child between fork and exec, so it keeps to plain system calls; the death signal
    // survives the exec. The host's pid is captured beforehand because getpid() here would give
    // the child's own.
    _process.setChildProcessModifier([host] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != host)
            _exit(1);
    });
}

BundledBackend::~BundledBackend() {
    stop();
}

void BundledBackend::start() {
    if (_state != State::notStarted)
        return;
    _state = State::starting;
    if (_options.dataDir.isEmpty())
        return fail(couldNotStart(QStringLiteral("there is no per-user data folder.")));
    _process.setProgram(_options.program);
    _process.setArguments(QStringList{QStringLiteral("--data-dir"), _options.dataDir,
                                      QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                          _options.extraArguments);
    // Armed before the launch, so that a failure reported from within QProcess::start() can still
    // stop it.
    _readyTimer.start(_options.readyLimit);
    _process.start(QIODevice::ReadOnly);
    Q_EMIT changed();
}

void BundledBackend::stop() {
    _stopping = true;
    _readyTimer.stop();
    if (_process.state() == QProcess::NotRunning)
        return;
    // It finishes the requests in flight, then ends.
    _process.terminate();
    // Blocks the calling thread: with the default limit up to 5 seconds, then at most one more for
    // the killed process to be reaped.
    if (!_process.waitForFinished(int(_options.stopLimit.count()))) {
        qWarning("Tarvelo: the backend did not stop in time; killing it");
        _process.kill();
        _process.waitForFinished(1000);
    }
}

std::optional<QString> BundledBackend::readyUrl(const QByteArray& line) {
    if (!line.startsWith(kReadyPrefix))
        return std::nullopt;
    const QString text = QString::fromUtf8(line.mid(kReadyPrefix.size())).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") ||
        url.host() != QLatin1String("127.0.0.1") || url.port() <= 0 || !url.path().isEmpty())
        return std::nullopt;
    return text;
}

void BundledBackend::readOutput() {
    _output += _process.readAllStandardOutput();
    for (const QByteArray& line : takeLines(_output)) {
        // Checked for each line, since an earlier one may have settled the state; later lines are
        // still taken out of the buffer.
        if (_state != State::starting)
            continue;
        if (const std::optional<QString> url = readyUrl(line)) {
            _readyTimer.stop();
            _state = State::ready;
            _baseUrl = *url;
            qInfo().noquote() << "Tarvelo: the backend is ready at" << _baseUrl;
            settle();
        }
    }
}

void BundledBackend::readErrors() {
    _errors += _process.readAllStandardError();
    for (const QByteArray& line : takeLines(_errors)) {
        if (line.isEmpty())
            continue;
        // Its lines name it and say it cannot start: the message says both already.
        QString text = QString::fromUtf8(line);
        // Removed in this order, so "tarvelo-backend: cannot start: disk full" leaves "disk full".
        // The log below keeps the whole line.
        for (const QString& prefix :
             {QStringLiteral("tarvelo-backend: "), QStringLiteral("cannot start: ")})
            if (text.startsWith(prefix))
                text.remove(0, prefix.size());
        _lastError = text;
        qInfo().noquote() << QString::fromUtf8(line);
    }
}

void BundledBackend::ended() {
    // Drains both pipes before judging the exit: a last error line supplies the reason, and a
    // ready line decides which message applies.
    readOutput();
    readErrors();
    if (_stopping)
        return;
    if (_state == State::ready)
        return fail(QStringLiteral("Tarvelo’s backend stopped. Quit and reopen Tarvelo to start "
                                   "it again."));
    QString reason = _lastError;
    if (reason.isEmpty())
        reason = _process.exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("it crashed.")
                     : QStringLiteral("it ended with exit code %1.").arg(_process.exitCode());
    fail(couldNotStart(reason));
}

// The first failure keeps its message. The kill leads to ended(), which _stopping makes return
// early, and a later timeout or error finds the state already failed.
void BundledBackend::fail(const QString& problem) {
    if (_state == State::failed)
        return;
    _readyTimer.stop();
    _state = State::failed;
    _problem = problem;
    qWarning().noquote() << "Tarvelo:" << problem;
    if (_process.state() != QProcess::NotRunning) {
        _stopping = true;
        _process.kill();
    }
    settle();
}

void BundledBackend::settle() {
    const Answer answer = _state == State::ready ? Answer{_baseUrl, {}} : Answer{{}, _problem};
    // The list is emptied before the callbacks run, so each is called once, and one that calls
    // whenKnown() again is answered at once without touching the list being walked.
    for (auto& done : std::exchange(_waiting, {}))
        done(answer);
    Q_EMIT changed();
}

void BundledBackend::whenKnown(std::function<void(const Answer&)> done) {
    switch (_state) {
    case State::ready:
        return done(Answer{_baseUrl, {}});
    case State::failed:
        return done(Answer{{}, _problem});
    case State::notStarted:
    case State::starting:
        _waiting.push_back(std::move(done));
        return;
    }
}

BundledBackend::Options desktopBackendOptions() {
    const QString here = QCoreApplication::applicationDirPath();
    BundledBackend::Options options;
    options.program = here + QStringLiteral("/tarvelo-backend");
    const QString hostFolder = platform::app_paths::hostFolder();
    // Otherwise dataDir stays empty, which start() turns into a failure with its own message.
    if (!hostFolder.isEmpty())
        options.dataDir = hostFolder + QStringLiteral("/backend");
    // The build tree keeps it where the backend looks by itself; the install tree keeps it
    // under the data folder, which the backend beside the host cannot work out.
    const QString built = here + QStringLiteral("/../share/tarvelo/lexicon.sqlite");
    const QString installed = here + QStringLiteral("/" TARVELO_LEXICON_FROM_HOST);
    if (!QFileInfo::exists(built) && QFileInfo::exists(installed))
        options.extraArguments << QStringLiteral("--lexicon") << QDir::cleanPath(installed);
    return options;
}

} // namespace tarvelo::host_app
