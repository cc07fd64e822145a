#pragma once

#include <QString>

namespace tarvelo::host_app {

// Decides which launch owns this user's host folder: the first takes an exclusive lock on
// "tarvelo.lock" there and keeps it for its life (the system lets go when the process ends,
// a crash included). Only the owner may open the capture journal beside it, so two launches
// never number saves on their own. Taken on the main thread before anything else starts.
class InstanceLock {
public:
    enum class State {
        owned,
        // Another running instance owns the folder: ask it to reopen and exit.
        heldByAnother,
        // The lock file cannot be made or locked (logged); nothing is known of others.
        unavailable,
    };

    explicit InstanceLock(const QString& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return _state; }
    QString path() const { return _path; }

private:
    QString _path;
    int _fd = -1;
    State _state = State::unavailable;
};

} // namespace tarvelo::host_app
