/*
 * Tries once, without waiting, for an exclusive flock on a file and records the outcome as a
 * state. The open descriptor carries the lock, so it is kept until destruction; failures other
 * than a held lock leave the state unavailable.
 */
#include "host_app/instance_lock.h"

#include "platform/app_paths/private_files.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarvelo::host_app {

InstanceLock::InstanceLock(const QString& folder)
    : _path(folder + QStringLiteral("/tarvelo.lock")) {
    if (folder.isEmpty()) {
        qWarning("Tarvelo: no per-user data folder to lock; another instance may run");
        return;
    }
    if (const auto problem = platform::ensurePrivateFolder(folder)) {
        qWarning("Tarvelo: cannot lock %s: %s", qUtf8Printable(_path), qUtf8Printable(*problem));
        return;
    }
    // Close-on-exec: a browser or helper started from here must not hold the lock on.
    _fd = ::open(QFile::encodeName(_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    if (_fd < 0) {
        qWarning("Tarvelo: cannot lock %s: %s", qUtf8Printable(_path), std::strerror(errno));
        return;
    }
    int result;
    do {
        result = ::flock(_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        _state = State::owned;
        return;
    }
    // Saved at once, because close() may overwrite errno before the cause is judged.
    const int error = errno;
    ::close(_fd);
    _fd = -1;
    if (error == EWOULDBLOCK) {
        _state = State::heldByAnother;
        return;
    }
    qWarning("Tarvelo: cannot lock %s: %s", qUtf8Printable(_path), std::strerror(error));
}

// Closing releases the lock but leaves the file in place; its mere existence says nothing about a
// running owner.
InstanceLock::~InstanceLock() {
    if (_fd >= 0)
        ::close(_fd);
}

} // namespace tarvelo::host_app
