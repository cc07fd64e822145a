#pragma once

#include <sys/types.h>

namespace tarvelo::host {

// The calls through which the journal is read, a line reaches the disk, and is taken back
// when it could not be made durable. The journal uses the system's own; a test passes one that
// fails on demand (a full disk, a device that refuses to sync or to read). Each answers like the
// system call of its name, with errno set on failure.
class JournalSyscalls {
public:
    virtual ~JournalSyscalls() = default;
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual ssize_t pread(int fd, void* data, size_t size, off_t offset);
    virtual int fsync(int fd);
    virtual int ftruncate(int fd, off_t length);
};

} // namespace tarvelo::host
