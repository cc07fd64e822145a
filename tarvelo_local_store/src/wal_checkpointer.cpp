/*
 * A commit's page count reaches logGrew, which sets a flag under the mutex and wakes the worker;
 * run then clears the flag and checkpoints on its own connection. Requests that arrive during one
 * checkpoint merge into a single further pass.
 */
#include "tarvelo_local_store/src/wal_checkpointer.h"

#include "tarvelo_local_store/src/sqlite_error.h"

#include <QDebug>

namespace tarvelo::local_store {

WalCheckpointer::WalCheckpointer(const QString& path)
    : _db(sqlite::Database::open(path))
    , _thread([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void WalCheckpointer::logGrew(int pages) {
    if (pages < kCheckpointPages)
        return;
    {
        const std::lock_guard lock(_mutex);
        _due = true;
    }
    _wake.notify_one();
}

void WalCheckpointer::run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _due || _stopping; });
        // Stopping comes before a due checkpoint, so one still pending at destruction is dropped.
        if (_stopping)
            return;
        _due = false;
        // Released while SQLite works, so logGrew never blocks behind the checkpoint's disk
        // writes.
        lock.unlock();
        try {
            _db.exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const sqlite::Error& error) {
            // The log keeps its pages; the next commit asks again.
            qWarning("Tarvelo: checkpointing the local store failed: %s",
                     qPrintable(error.message()));
        }
        lock.lock();
    }
}

} // namespace tarvelo::local_store
