/*
 * Shows a file in two stages, neither of which blocks. reveal sends ShowItems over D-Bus and waits
 * for the reply in a watcher; without a bus, or on an error reply, openFolder starts an external
 * program on the containing folder. The callback is moved along from stage to stage, so just one
 * of them answers.
 */
#include "platform/file_reveal/desktop_file_revealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace tarvelo::platform {
namespace {

// An opener still running by then has found a handler that stays with the folder.
constexpr int kOpenerPatienceMs = 3000;

} // namespace

DesktopFileRevealer::DesktopFileRevealer(QDBusConnection bus, QString folderOpener)
    : _bus(std::move(bus))
    , _folderOpener(std::move(folderOpener)) {}

void DesktopFileRevealer::reveal(const QString& path, std::function<void(bool shown)> done) {
    if (!_bus.isConnected()) {
        openFolder(path, std::move(done));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    // The lambda is mutable so that `done` can be moved on to openFolder rather than copied.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, done = std::move(done)](QDBusPendingCallWatcher* finished) mutable {
                finished->deleteLater();
                // An error covers a missing service as well as a call that failed or timed out;
                // each leads to the folder.
                if (!finished->isError())
                    done(true);
                else
                    openFolder(path, std::move(done));
            });
}

void DesktopFileRevealer::openFolder(const QString& path, std::function<void(bool shown)> done) {
    auto* opener = new QProcess(this);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    // Whichever comes first answers: the exit, a failure to start, or the patience running out.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    // The handlers share one callback, and the first to arrive empties it. If the timer answers
    // true at 3 s and the opener exits with code 3 later, that exit only cleans up.
    const auto finish = [answer](bool shown) {
        if (!*answer)
            return;
        const auto once = std::move(*answer);
        *answer = nullptr;
        once(shown);
    };
    connect(opener, &QProcess::finished, this,
            [opener, finish](int code, QProcess::ExitStatus status) {
                opener->deleteLater();
                finish(status == QProcess::NormalExit && code == 0);
            });
    // A process that fails to start never emits finished, so it is answered and deleted here.
    // Other errors are left to finished, which also follows a crash.
    connect(opener, &QProcess::errorOccurred, this, [opener, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        finish(false);
    });
    // The opener is the timer's context object, so deleting it after an early exit cancels the
    // timer.
    QTimer::singleShot(kOpenerPatienceMs, opener, [finish] { finish(true); });
    opener->start(_folderOpener, {QFileInfo(path).absolutePath()});
}

} // namespace tarvelo::platform
