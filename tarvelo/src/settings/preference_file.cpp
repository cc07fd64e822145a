/*
 * Reads and replaces a file on a worker thread and reports the result to the awaiting coroutine.
 * The worker functions return errors as text, and read() and write() turn a non-empty text into a
 * PreferenceFileError after the wait. They get copies of the path and content, so they never touch
 * the PreferenceFile object from the other thread.
 */
#include "tarvelo/src/settings/preference_file.h"

#include "platform/app_paths/private_files.h"
#include "tarvelo/src/settings/preference_file_error.h"

#include <QCoroFuture>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent>

namespace tarvelo::settings {
namespace {

// Three results are told apart: content, no file (neither content nor error), and failure (an
// error text).
struct ReadOutcome {
    std::optional<QByteArray> content;
    QString error;
};

ReadOutcome readWhole(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QByteArray content = file.readAll();
    // readAll() has no error result of its own and may return partial data, so the file's error
    // state decides.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return {std::move(content), {}};
}

// Answers an error description, or an empty text once the new content is on disk.
QString replaceWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The temporary file takes the old file's rights; it is private before it holds anything.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("cannot make the file private");
    // A short write counts as a failure. Returning before commit() makes QSaveFile drop its
    // temporary file, so the old file stays in place.
    if (file.write(content) != content.size())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return {};
}

[[noreturn]] void fail(const char* what, const QString& path, const QString& reason) {
    // All three texts go into one arg() call, so a "%3" inside the path is not taken for a
    // placeholder.
    throw PreferenceFileError(
        QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(what), path, reason).toStdString());
}

} // namespace

PreferenceFile::PreferenceFile(QString path)
    : _path(std::move(path)) {
    // One thread makes the pool a queue: a read() called after a write() sees that write's result.
    _worker.setMaxThreadCount(1);
}

QString PreferenceFile::bindIn(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        throw PreferenceFileError("there is no per-user data folder for the preferences");
    // The folder is made here, once, so read() and write() can take it as given.
    if (const auto error = platform::ensurePrivateFolder(folder))
        throw PreferenceFileError(error->toStdString());
    return folder + QLatin1Char('/') + name;
}

QCoro::Task<std::optional<QByteArray>> PreferenceFile::read() {
    const QString path = _path;
    // Named before it is awaited: GCC 12 destroys a lambda that is part of the co_await
    // expression twice.
    const QFuture<ReadOutcome> reading =
        QtConcurrent::run(&_worker, [path] { return readWhole(path); });
    ReadOutcome outcome = co_await reading;
    if (!outcome.error.isEmpty())
        fail("read", path, outcome.error);
    co_return std::move(outcome.content);
}

QCoro::Task<void> PreferenceFile::write(QByteArray content) {
    const QString path = _path;
    const QFuture<QString> writing =
        QtConcurrent::run(&_worker, [path, content] { return replaceWhole(path, content); });
    const QString error = co_await writing;
    if (!error.isEmpty())
        fail("write", path, error);
}

} // namespace tarvelo::settings
