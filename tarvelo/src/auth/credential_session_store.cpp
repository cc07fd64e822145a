#include "tarvelo/src/auth/credential_session_store.h"

#include "platform/app_paths/app_paths.h"
#include "tarvelo/src/auth/legacy_token_migration.h"

#include <QCoroSignal>
#include <QFile>
#include <qt6keychain/keychain.h>

namespace tarvelo::auth {
namespace {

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
    auto outcome = std::make_shared<JobOutcome>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(kKey);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = read->textData();
    });
    auto waiting = qCoro(job, &QKeychain::Job::finished, CredentialSessionStore::kJobLimit);
    job->start();
    co_await std::move(waiting);
    if (!outcome->finished) {
        outcome->error = QKeychain::OtherError;
        outcome->errorString = QString::fromLatin1("no answer from the credential store in time");
    }
    co_return *outcome;
}

[[noreturn]] void fail(const char* what, const JobOutcome& outcome) {
    const QByteArray reason = outcome.errorString.toUtf8();
    qWarning("Tarvelo: the credential store cannot %s the session (%s); staying signed out", what,
             reason.constData());
    throw SessionStoreException(std::string("the credential store cannot ") + what +
                                " the session: " + reason.toStdString());
}

} // namespace

CredentialSessionStore::CredentialSessionStore(QString legacyFile)
    : _legacyFile(std::move(legacyFile)) {}

QString CredentialSessionStore::legacyTokenFile() {
    return platform::app_paths::moduleFolder() + QStringLiteral("/session.token");
}

QCoro::Task<std::unique_ptr<CredentialSessionStore>>
CredentialSessionStore::open(QString legacyFile) {
    std::unique_ptr<CredentialSessionStore> store(new CredentialSessionStore(legacyFile));
    co_await migrateLegacyToken(*store, legacyFile);
    co_return store;
}

QCoro::Task<std::optional<QString>> CredentialSessionStore::loadToken() {
    const JobOutcome outcome = co_await run(new QKeychain::ReadPasswordJob(kService));
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        fail("read", outcome);
    const QString token = outcome.text.trimmed();
    if (token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<void> CredentialSessionStore::saveToken(QString token) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(token);
    const JobOutcome outcome = co_await run(job);
    if (outcome.error != QKeychain::NoError)
        fail("store", outcome);
}

QCoro::Task<void> CredentialSessionStore::clear() {
    const JobOutcome outcome = co_await run(new QKeychain::DeletePasswordJob(kService));
    if (!_legacyFile.isEmpty() && QFile::exists(_legacyFile))
        QFile::remove(_legacyFile);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fail("clear", outcome);
}

} // namespace tarvelo::auth
