/*
 * Forwards each call unchanged to the POSIX function of the same name; the leading `::` is needed,
 * since the plain name would call the member again.
 */
#include "capture_native/host/capture/journal/journal_syscalls.h"

#include <unistd.h>

namespace tarvelo::host {

ssize_t JournalSyscalls::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

ssize_t JournalSyscalls::pread(int fd, void* data, size_t size, off_t offset) {
    return ::pread(fd, data, size, offset);
}

int JournalSyscalls::fsync(int fd) {
    return ::fsync(fd);
}

int JournalSyscalls::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

} // namespace tarvelo::host
