#pragma once

#include <unistd.h>
#include <utility>

namespace tarvelo::host {

// Owns one file descriptor and closes it once; -1 holds nothing. A failed close is ignored:
// nothing the journal needs depends on it once the data is synced.
class JournalFd {
public:
    JournalFd() = default;
    explicit JournalFd(int fd)
        : _fd(fd) {}
    ~JournalFd() {
        if (_fd >= 0)
            ::close(_fd);
    }
    JournalFd(JournalFd&& other) noexcept
        : _fd(std::exchange(other._fd, -1)) {}
    JournalFd& operator=(JournalFd&& other) noexcept {
        std::swap(_fd, other._fd);
        return *this;
    }
    JournalFd(const JournalFd&) = delete;
    JournalFd& operator=(const JournalFd&) = delete;

    int get() const { return _fd; }
    bool isOpen() const { return _fd >= 0; }

private:
    int _fd = -1;
};

} // namespace tarvelo::host
