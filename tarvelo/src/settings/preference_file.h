#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QThreadPool>
#include <optional>

namespace tarvelo::settings {

// One small preference file, read and replaced whole on a worker thread of its own, so the
// UI thread never waits for the disk and calls reach the disk in the order they were made.
// Main thread only; keep the object alive until its tasks have ended. Destroying it waits
// for a write already running, so a change made just before quitting is kept.
class PreferenceFile {
public:
    explicit PreferenceFile(QString path);

    const QString& path() const { return _path; }

    // Creates `folder` with its parents, owner-only, and answers the path of `name` in it;
    // the file itself is not touched. Throws PreferenceFileError, also for an empty folder.
    static QString bindIn(const QString& folder, const QString& name);

    // The whole content; none when there is no file. Throws PreferenceFileError when the file
    // exists but cannot be read.
    QCoro::Task<std::optional<QByteArray>> read();
    // Replaces the whole file with `content` at once, flushed to disk, readable by the owner
    // only; a failed write leaves the old file as it was. Throws PreferenceFileError.
    QCoro::Task<void> write(QByteArray content);

private:
    QString _path;
    QThreadPool _worker;
};

} // namespace tarvelo::settings
