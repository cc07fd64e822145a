#pragma once

#include "tarvelo_local_store/src/sqlite_database.h"

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvelo::local_store {

// Copies a WAL-mode database's log back into the file on a thread and connection of its
// own, so that the connection writing on the UI thread never waits for a checkpoint and its
// fsync. Told the log's length after every commit; checkpoints (passively: writers and
// readers go on meanwhile) once it passes kCheckpointPages. Its connection opens with it, on
// the calling thread (throwing sqlite::Error), so it never creates a file that went away.
// Ending it waits for a checkpoint under way.
class WalCheckpointer {
public:
    static constexpr int kCheckpointPages = 1000;

    explicit WalCheckpointer(const QString& path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // The log holds `pages` pages after a commit. Any thread; returns at once.
    void logGrew(int pages);

private:
    void run();

    sqlite::Database _db; // used on the thread only, once it runs
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _due = false;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace tarvelo::local_store
