/*
 * Checks token storage without a working keyring. The migration runs against an in-memory store
 * whose failures are switched on by flags, while the credential store is pointed at a bus address
 * that leads nowhere. Calls are awaited through awaitTask, and throwsStoreException turns an
 * expected exception into a bool that a plain test body can check.
 */
#include "tarvelo/src/auth/credential_session_store.h"
#include "tarvelo/src/auth/legacy_token_migration.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tests/support/async_wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::auth;
using namespace tarvelo::app_core::auth;
using tarvelo::testing::awaitTask;

namespace {

// A failed ASSERT_TRUE leaves this helper only; the calling test goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// True stands for a SessionStoreException and false for success. Another exception passes through
// to whoever awaits, where value_or(false) makes a missing result count as a failure too.
template <typename T> QCoro::Task<bool> throwsStoreException(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const SessionStoreException&) {
        co_return true;
    }
    co_return false;
}

// Hidden entries are included because a fallback file could well sit in a dot folder, which the
// walk would otherwise skip.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

TEST(LegacyTokenMigrationTest, MovesTheFileIntoTheStoreOnce) {
    // `file` without a value means that no file is created. `stored` is what the store holds
    // afterwards: "  tok-123 \n" must arrive as "tok-123".
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        bool saveFails;
        std::optional<QString> stored;
        bool fileRemains;
    } cases[] = {
        {"no file", std::nullopt, false, std::nullopt, false},
        {"token with spaces", QByteArray("  tok-123 \n"), false, QStringLiteral("tok-123"), false},
        {"empty file", QByteArray(" \n"), false, std::nullopt, false},
        {"store refuses", QByteArray("tok-123"), true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("session.token"));
        if (c.file)
            writeFile(path, *c.file);
        // A new store for each case, so a token from the case before cannot pass for a moved one.
        MemorySessionStore store;
        store.failSave = c.saveFails;
        EXPECT_TRUE(awaitTask(migrateLegacyToken(store, path)));
        EXPECT_EQ(store.stored(), c.stored);
        EXPECT_EQ(QFile::exists(path), c.fileRemains);
    }
}

TEST(MemorySessionStoreTest, TrimsAndFailsOnDemand) {
    MemorySessionStore store;
    EXPECT_EQ(awaitTask(store.loadToken()).value(), std::nullopt);
    // Puts the text in untrimmed, so the trimming seen on the next line happens on the way out.
    store.setStored(QStringLiteral("tok\n"));
    EXPECT_EQ(awaitTask(store.loadToken()).value(), QStringLiteral("tok"));
    store.setStored(QStringLiteral(" \t"));
    EXPECT_EQ(awaitTask(store.loadToken()).value(), std::nullopt);
    store.failLoad = true;
    EXPECT_TRUE(awaitTask(throwsStoreException(store.loadToken())).value_or(false));
}

// With no session bus at all the store must fail every call, say why in the log, and
// leave nothing on disk: no plain-text fallback.
TEST(CredentialSessionStoreTest, UnreachableSecretServiceFailsWithoutAFileFallback) {
    // Kept to be put back at the end, as the environment is shared by the whole test process.
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-test-bus");
    QTemporaryDir legacy;
    const QString legacyFile = legacy.filePath(QStringLiteral("session.token"));
    // The test world: HOME and every XDG folder live below it.
    const QString world = QFileInfo(QDir::homePath()).absolutePath();
    // Taken before the store is opened, so a file written by opening shows up in the comparison as
    // well as one written by a call.
    const QStringList before = filesBelow(world);

    auto store = awaitTask(CredentialSessionStore::open(legacyFile), std::chrono::seconds(15));
    // Opening succeeds even without a bus; the failure shows in the calls. The first check is for
    // the wait, the second for the pointer.
    ASSERT_TRUE(store.has_value() && *store);
    const std::chrono::seconds deadline(15);
    EXPECT_TRUE(awaitTask(throwsStoreException((*store)->saveToken(QStringLiteral("secret-token"))),
                          deadline)
                    .value_or(false));
    EXPECT_TRUE(awaitTask(throwsStoreException((*store)->loadToken()), deadline).value_or(false));

    EXPECT_EQ(filesBelow(world), before) << "nothing may be written in place of the store";
    EXPECT_FALSE(QFile::exists(legacyFile));

    // A sign-out the store refused is noted, and no later read answers a token until the
    // deletion went through.
    const QString marker = legacy.filePath(QStringLiteral("session.signed-out"));
    auto noted = awaitTask(CredentialSessionStore::open(legacyFile, marker), deadline);
    ASSERT_TRUE(noted.has_value() && *noted);
    EXPECT_TRUE(awaitTask(throwsStoreException((*noted)->clear()), deadline).value_or(false));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(QFileInfo(marker).size(), 0) << "the note holds nothing of the session";
    // The note makes this load try the deletion first. That fails again, so the load throws
    // instead of answering, and the note stays for the next attempt.
    EXPECT_TRUE(awaitTask(throwsStoreException((*noted)->loadToken()), deadline).value_or(false));
    EXPECT_TRUE(QFile::exists(marker));
    // qgetenv gives a null array for a variable that was not set, which differs from one set to
    // nothing; only the former is unset again.
    if (savedBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
}
