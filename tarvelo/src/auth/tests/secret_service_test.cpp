// Runs inside tests/support/with_secret_service.sh: a private D-Bus session with an unlocked
// gnome-keyring.
#include "tarvelo/src/auth/credential_session_store.h"
#include "tests/support/async_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::auth;
using namespace tarvelo::app_core::auth;
using tarvelo::testing::awaitTask;

namespace {

// Longer than the store's kJobLimit of 10 s, so a single stuck job ends by its own limit before
// the wait gives up.
constexpr std::chrono::seconds kDeadline(15);

// Passing both paths keeps the tests away from the default files in the module's data folder. A
// wait that brings no store gives null.
std::unique_ptr<CredentialSessionStore> openStore(const QString& legacyFile,
                                                  const QString& marker = {}) {
    auto store = awaitTask(CredentialSessionStore::open(legacyFile, marker), kDeadline);
    return store ? std::move(*store) : nullptr;
}

// A wait without a result becomes the text "<no answer>", so it cannot be mistaken for nullopt,
// which means that no token is stored.
std::optional<QString> load(SessionStore& store) {
    return awaitTask(store.loadToken(), kDeadline).value_or(QStringLiteral("<no answer>"));
}

} // namespace

// The token lives in the keyring and not in the store object, so `first` and `second` work on the
// same item and see each other's changes.
TEST(SecretServiceTest, TokenSurvivesANewStoreAndIsCleared) {
    QTemporaryDir folder;
    const QString noLegacy = folder.filePath(QStringLiteral("none.token"));
    auto first = openStore(noLegacy);
    ASSERT_TRUE(first);
    EXPECT_TRUE(awaitTask(first->clear(), kDeadline)) << "clearing an empty store succeeds";
    EXPECT_EQ(load(*first), std::nullopt);

    // The newline is there on purpose: "tok-secret\n" has to come back as "tok-secret".
    ASSERT_TRUE(awaitTask(first->saveToken(QStringLiteral("tok-secret\n")), kDeadline));
    auto second = openStore(noLegacy);
    ASSERT_TRUE(second);
    EXPECT_EQ(load(*second), QStringLiteral("tok-secret"));

    ASSERT_TRUE(awaitTask(second->saveToken(QStringLiteral("  \n")), kDeadline));
    // Read through `first` although `second` saved: a store that kept its own copy could still
    // answer the old token.
    EXPECT_EQ(load(*first), std::nullopt) << "only whitespace reads as no token";

    ASSERT_TRUE(awaitTask(second->saveToken(QStringLiteral("tok-2")), kDeadline));
    EXPECT_TRUE(awaitTask(second->clear(), kDeadline));
    EXPECT_EQ(load(*openStore(noLegacy)), std::nullopt);
}

TEST(SecretServiceTest, LegacyFileMovesIntoTheKeyring) {
    QTemporaryDir folder;
    const QString legacyFile = folder.filePath(QStringLiteral("session.token"));
    {
        QFile file(legacyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("  tok-legacy  \n");
    }
    // Opening does the move, so the file must be written and closed before this.
    auto store = openStore(legacyFile);
    ASSERT_TRUE(store);
    EXPECT_FALSE(QFile::exists(legacyFile));
    // The file is gone by now, so a second store can have the token only from the keyring.
    EXPECT_EQ(load(*openStore(legacyFile)), QStringLiteral("tok-legacy"));
    // The tests share one keyring item; a token left here would reach the next one.
    EXPECT_TRUE(awaitTask(store->clear(), kDeadline));
}

// A sign-out whose deletion failed left its note: the next start deletes the token before
// anything could restore it.
TEST(SecretServiceTest, UnfinishedSignOutIsFinishedBeforeTheTokenIsRead) {
    QTemporaryDir folder;
    const QString noLegacy = folder.filePath(QStringLiteral("none.token"));
    const QString marker = folder.filePath(QStringLiteral("session.signed-out"));
    auto before = openStore(noLegacy, marker);
    ASSERT_TRUE(before);
    ASSERT_TRUE(awaitTask(before->saveToken(QStringLiteral("tok-signed-out")), kDeadline));
    // Written after the save, because a successful save removes the note. The file stays empty:
    // its presence alone tells of the failed deletion.
    QFile note(marker);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    auto next = openStore(noLegacy, marker);
    ASSERT_TRUE(next);
    EXPECT_EQ(load(*next), std::nullopt);
    EXPECT_FALSE(QFile::exists(marker));
    // With the note gone, nothing holds back a token that is still stored, so no answer here
    // proves the deletion.
    EXPECT_EQ(load(*openStore(noLegacy, marker)), std::nullopt) << "the token itself is gone";

    // A new session after that is read again.
    ASSERT_TRUE(awaitTask(next->saveToken(QStringLiteral("tok-new")), kDeadline));
    EXPECT_EQ(load(*openStore(noLegacy, marker)), QStringLiteral("tok-new"));
    EXPECT_TRUE(awaitTask(next->clear(), kDeadline));
}

// The shell may drop its store while the keyring still works on a call: the call finishes.
TEST(SecretServiceTest, CallsFinishWhenTheStoreGoesWhileTheyWait) {
    QTemporaryDir folder;
    const QString legacyFile = folder.filePath(QStringLiteral("session.token"));
    const QString marker = folder.filePath(QStringLiteral("session.signed-out"));

    auto saving = openStore(legacyFile, marker);
    ASSERT_TRUE(saving);
    QFile note(marker);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    // A QCoro task starts at once and runs to its first suspension, so the save is under way when
    // the store is destroyed on the next line.
    QCoro::Task<void> save = saving->saveToken(QStringLiteral("tok-kept"));
    saving.reset();
    EXPECT_TRUE(awaitTask(std::move(save), kDeadline));
    EXPECT_FALSE(QFile::exists(marker)) << "the new session replaced the failed sign-out";

    auto clearing = openStore(legacyFile, marker);
    ASSERT_TRUE(clearing);
    // Created after opening, since opening would already have removed it; this way clear() has to
    // delete it.
    QFile legacy(legacyFile);
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.close();
    QCoro::Task<void> clear = clearing->clear();
    clearing.reset();
    EXPECT_TRUE(awaitTask(std::move(clear), kDeadline));
    EXPECT_FALSE(QFile::exists(legacyFile));
    EXPECT_EQ(load(*openStore(legacyFile, marker)), std::nullopt);
}
