/*
 * Keeps one session token in the desktop's credential store and turns each keychain job into an
 * awaitable step with a time limit. Reading, saving and clearing all go through the same job
 * runner, and a failure is logged and thrown as a session store exception. When clearing fails, a
 * marker file records the unfinished sign-out; the next load sees it before reading anything,
 * tries the deletion again and reports no session once that works. A successful save removes the
 * marker.
 */
#include "tarvelo/src/auth/credential_session_store.h"

#include "platform/app_paths/app_paths.h"
#include "platform/app_paths/private_files.h"
#include "tarvelo/src/auth/legacy_token_migration.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

namespace tarvelo::auth {
namespace {

// Service and key together identify the stored entry. Changing either makes sessions that are
// already saved unreachable.
const QString kService = QStringLiteral("org.tarvelo.Tarvelo");
const QString kKey = QStringLiteral("session-token");

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Runs one job to its end or the time limit. The job deletes itself once it finished.
QCoro::Task<JobOutcome> run(QKeychain::Job* job) {
    // Shared with the handler below, because the job may finish after the time limit, when this
    // coroutine has already returned.
    auto outcome = std::make_shared<JobOutcome>();
    job->setAutoDelete(true);
    // Without a secure store the job must fail instead of writing the token as plain text.
    job->setInsecureFallback(false);
    job->setKey(kKey);
    // Everything needed is copied out here, since the job deletes itself after finishing and must
    // not be touched after the wait.
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = read->textData();
    });
    // The wait is set up before the job starts, so a job that finishes at once is still noticed.
    auto waiting = qCoro(job, &QKeychain::Job::finished, CredentialSessionStore::kJobLimit);
    job->start();
    co_await std::move(waiting);
    if (!outcome->finished) {
        outcome->error = QKeychain::OtherError;
        outcome->errorString = QString::fromLatin1("no answer from the credential store in time");
    }
    co_return *outcome;
}

// The text in what has to fit between "cannot" and "the session", as "read" or "store" do.
[[noreturn]] void fail(const char* what, const std::string& reason) {
    qWarning("Tarvelo: the credential store cannot %s the session (%s); staying signed out", what,
             reason.c_str());
    throw app_core::auth::SessionStoreException(std::string("the credential store cannot ") + what +
                                                " the session: " + reason);
}

[[noreturn]] void fail(const char* what, const JobOutcome& outcome) {
    fail(what, outcome.errorString.toStdString());
}

// An empty file whose presence is the note; owner-only like everything in the folder.
bool writeMarker(const QString& path) {
    // Both platform helpers report failure with a true result, hence the reversed tests. If only
    // the last step fails, the marker still exists and loadToken will honour it.
    if (platform::ensurePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly))
        return false;
    marker.close();
    return !platform::makeFilePrivate(path);
}

} // namespace

CredentialSessionStore::CredentialSessionStore(QString legacyFile, QString signOutMarker)
    : _legacyFile(std::move(legacyFile))
    , _signOutMarker(std::move(signOutMarker)) {}

QString CredentialSessionStore::legacyTokenFile() {
    return platform::app_paths::moduleFolder() + QStringLiteral("/session.token");
}

QString CredentialSessionStore::signOutMarkerFile() {
    return platform::app_paths::moduleFolder() + QStringLiteral("/session.signed-out");
}

// The store is handed out only after the migration has ended, so no caller can load a token before
// that.
QCoro::Task<std::unique_ptr<CredentialSessionStore>>
CredentialSessionStore::open(QString legacyFile, QString signOutMarker) {
    std::unique_ptr<CredentialSessionStore> store(
        new CredentialSessionStore(legacyFile, std::move(signOutMarker)));
    co_await migrateLegacyToken(*store, legacyFile);
    co_return store;
}

QCoro::Task<std::optional<QString>> CredentialSessionStore::loadToken() {
    const QString signOutMarker = _signOutMarker;
    if (QFile::exists(signOutMarker)) {
        // The marker goes only after the deletion worked. If it fails, the marker stays, the old
        // token is not returned and the next load tries again.
        if (const std::optional<std::string> failure = co_await deleteItem())
            fail("finish the sign-out of", *failure);
        QFile::remove(signOutMarker);
        co_return std::nullopt;
    }
    const JobOutcome outcome = co_await run(new QKeychain::ReadPasswordJob(kService));
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        fail("read", outcome);
    // A stored value of nothing but whitespace counts as no session.
    const QString token = outcome.text.trimmed();
    if (token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<void> CredentialSessionStore::saveToken(QString token) {
    const QString signOutMarker = _signOutMarker;
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(token);
    const JobOutcome outcome = co_await run(job);
    // Throws before the marker is removed, so a failed save leaves a pending sign-out in force.
    if (outcome.error != QKeychain::NoError)
        fail("store", outcome);
    // A new session replaces the one a failed sign-out left.
    QFile::remove(signOutMarker);
}

QCoro::Task<void> CredentialSessionStore::clear() {
    // Copies: the store may be gone when the job answers.
    const QString legacyFile = _legacyFile;
    const QString signOutMarker = _signOutMarker;
    const std::optional<std::string> failure = co_await deleteItem();
    // Runs whether or not the deletion worked, so the token file does not outlive a sign-out that
    // the credential store refused.
    if (!legacyFile.isEmpty() && QFile::exists(legacyFile))
        QFile::remove(legacyFile);
    if (!failure)
        co_return;
    if (!writeMarker(signOutMarker))
        qWarning("Tarvelo: could not note the unfinished sign-out in %s",
                 qUtf8Printable(signOutMarker));
    // Thrown even when the marker was written: the caller learns that the entry may still be
    // stored.
    fail("clear", *failure);
}

// An entry that is already absent counts as deleted, so signing out twice succeeds. Callers must
// test whether a value is present, not its text, because an error string may be empty.
QCoro::Task<std::optional<std::string>> CredentialSessionStore::deleteItem() {
    const JobOutcome outcome = co_await run(new QKeychain::DeletePasswordJob(kService));
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    co_return outcome.errorString.toStdString();
}

} // namespace tarvelo::auth
