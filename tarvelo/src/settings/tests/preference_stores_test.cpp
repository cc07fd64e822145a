/*
 * Runs the appearance and language stores against real files in the module folder, first alone and
 * then beneath their controllers. Every fixture test starts from a removed folder, opens the
 * stores it needs, and then plants or reads file contents directly, so that what is on disk is
 * checked apart from what the store reports. Store calls are coroutines: awaitTask runs them to
 * their end, and failureOf turns a PreferenceFileError into text that a test can check.
 */
#include "platform/app_paths/app_paths.h"
#include "tarvelo/src/settings/file_appearance_store.h"
#include "tarvelo/src/settings/file_language_prefs_store.h"
#include "tarvelo/src/settings/preference_file_error.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tarvelo_text_rules/src/json_nesting.h"
#include "tests/support/async_wait.h"
#include "tests/support/deep_json.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarvelo::app_core {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LanguagePrefs. A failed comparison then prints "de/fr/chosen" rather than raw bytes.
void PrintTo(const LanguagePrefs& prefs, std::ostream* out) {
    *out << prefs.learningLanguage.toStdString() << '/' << prefs.explanationLanguage.toStdString()
         << '/' << (prefs.explanationFollowsLearning ? "follows" : "chosen");
}

} // namespace tarvelo::app_core

namespace tarvelo::settings {
namespace {

using app_core::AppearanceMode;
using app_core::LanguagePrefs;
using tarvelo::testing::awaitTask;

// The rights of `path` as octal digits, e.g. 0600.
int rightsOf(const QString& path) {
    struct stat info {};
    // A missing file gives -1, which equals no real set of rights, so a comparison with 0600 fails
    // instead of passing by chance.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type bits: 0100600 for a regular file becomes 0600.
    return static_cast<int>(info.st_mode & 0777);
}

// ASSERT macros need a void function and leave only this helper; a failed write marks the test as
// failed, but the caller runs on.
void putFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// The marker text keeps a file that cannot be opened from passing for an empty one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The failure's text, or an empty text when the task ended well.
template <typename T> QCoro::Task<QString> failureOf(QCoro::Task<T> task) {
    try {
        // The task's value is dropped, since only success or failure matters here. Exceptions of
        // other types are not caught and go on to whoever awaits this task.
        co_await std::move(task);
    } catch (const PreferenceFileError& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

class PreferenceStoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the removal: QDir takes an empty path as the working directory, which
        // would then be deleted. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_FALSE(folder.isEmpty());
        QDir(folder).removeRecursively();
    }

    const QString folder = platform::app_paths::moduleFolder();

    // Gives null when awaitTask yields no value, so tests assert the pointer before they use it.
    std::shared_ptr<FileAppearanceStore> openAppearance() {
        return awaitTask(FileAppearanceStore::open()).value_or(nullptr);
    }
    std::shared_ptr<FileLanguagePrefsStore> openLanguage() {
        return awaitTask(FileLanguagePrefsStore::open()).value_or(nullptr);
    }
};

// Both stores open on the same folder, so the second has to accept that it already exists. The
// folder must stay empty, because opening may not create the preference files.
TEST_F(PreferenceStoresTest, OpenMakesThePrivateDataFolderAndLeavesTheFilesAlone) {
    const auto appearance = openAppearance();
    const auto language = openLanguage();
    ASSERT_TRUE(appearance && language);

    EXPECT_EQ(appearance->path(), folder + QStringLiteral("/appearance"));
    EXPECT_EQ(language->path(), folder + QStringLiteral("/language"));
    EXPECT_EQ(rightsOf(folder), 0700);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(PreferenceStoresTest, OpenFailsWhenTheFolderCannotBeMade) {
    QDir().mkpath(folder);
    // A plain file in the middle of a path makes creating a folder below it fail whatever the
    // user's rights are, so the test does not depend on permissions. The empty path is a separate
    // failing case.
    const QString blocked = folder + QStringLiteral("/plain-file");
    putFile(blocked, "x");

    const QString below = blocked + QStringLiteral("/prefs");
    EXPECT_FALSE(awaitTask(failureOf(FileAppearanceStore::open(below))).value().isEmpty());
    EXPECT_FALSE(awaitTask(failureOf(FileLanguagePrefsStore::open(below))).value().isEmpty());
    EXPECT_FALSE(awaitTask(failureOf(FileLanguagePrefsStore::open(QString()))).value().isEmpty());
}

// The bytes are checked before the store reads them back, so a writer and a reader that shared the
// same wrong spelling would still be caught.
TEST_F(PreferenceStoresTest, AppearanceIsWrittenAsItsWordAloneAndReadBack) {
    const auto store = openAppearance();
    ASSERT_TRUE(store);
    struct Case {
        AppearanceMode mode;
        QByteArray word;
    };
    for (const Case& c : {Case{AppearanceMode::Dark, "dark"}, Case{AppearanceMode::Light, "light"},
                          Case{AppearanceMode::System, "system"}}) {
        SCOPED_TRACE(c.word.constData());
        ASSERT_TRUE(awaitTask(store->write(c.mode)));
        EXPECT_EQ(contentOf(store->path()), c.word);
        EXPECT_EQ(rightsOf(store->path()), 0600);
        EXPECT_EQ(awaitTask(store->read()), c.mode);
    }
}

// White space around the word is ignored, but case and everything else must match: "dark\n" is
// Dark, while "Dark" and "dark mode" give System. A missing file is no failure either.
TEST_F(PreferenceStoresTest, AppearanceFileWordsOutsideTheTableFollowTheSystem) {
    const auto store = openAppearance();
    ASSERT_TRUE(store);
    EXPECT_EQ(awaitTask(store->read()), AppearanceMode::System) << "no file";
    struct Case {
        const char* content;
        AppearanceMode expected;
    };
    const Case cases[] = {
        {"dark\n", AppearanceMode::Dark},     {"  light\t", AppearanceMode::Light},
        {"Dark", AppearanceMode::System},     {"sepia", AppearanceMode::System},
        {"", AppearanceMode::System},         {"dark mode", AppearanceMode::System},
        {"\xff\xfe", AppearanceMode::System},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The store stays open across the cases while its file is replaced from outside, so each
        // read has to reflect the file and not an earlier answer.
        putFile(store->path(), c.content);
        EXPECT_EQ(awaitTask(store->read()), c.expected);
    }
}

TEST_F(PreferenceStoresTest, LanguagePrefsAreWrittenAsCompactJsonInKeyOrderAndReadBack) {
    const auto store = openLanguage();
    ASSERT_TRUE(store);
    const LanguagePrefs prefs{QStringLiteral("zh-Hant"), QStringLiteral("ja"), false};

    ASSERT_TRUE(awaitTask(store->write(prefs)));

    // Comparing the exact bytes pins the key names, their order and the absence of spaces.
    EXPECT_EQ(contentOf(store->path()),
              QByteArray(R"({"learning":"zh-Hant","explanation":"ja","follows":false})"));
    EXPECT_EQ(rightsOf(store->path()), 0600);
    EXPECT_EQ(awaitTask(store->read()), prefs);
}

// Defaults apply field by field: with learning set to 5, learning becomes "en" while "ja" and
// false are kept. Valid JSON that is not an object gives all defaults, and unknown keys are
// ignored.
TEST_F(PreferenceStoresTest, LanguageFileValuesOfTheWrongKindTakeTheirDefaults) {
    const auto store = openLanguage();
    ASSERT_TRUE(store);
    EXPECT_EQ(awaitTask(store->read()), LanguagePrefs{}) << "no file";
    struct Case {
        const char* content;
        LanguagePrefs expected;
    };
    const Case cases[] = {
        {R"({"learning":"","follows":"yes"})", {}},
        {R"([1,2])", {}},
        {R"("de")", {}},
        {R"(null)", {}},
        {R"({"learning":5,"explanation":"ja","follows":false})",
         {QStringLiteral("en"), QStringLiteral("ja"), false}},
        {" {\"follows\":false,\"explanation\":\"fr\",\"learning\":\"de\",\"extra\":1}\n",
         {QStringLiteral("de"), QStringLiteral("fr"), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        putFile(store->path(), c.content);
        EXPECT_EQ(awaitTask(store->read()), c.expected);
    }
}

TEST_F(PreferenceStoresTest, UnreadableFilesFailTheReadAndTheControllersFallBackToDefaults) {
    const auto language = openLanguage();
    const auto appearance = openAppearance();
    ASSERT_TRUE(language && appearance);
    putFile(language->path(), R"({"learning":"de",)");
    // A folder in the file's place exists but cannot be read as a file, unlike a missing file,
    // which reads as System.
    QDir().mkdir(appearance->path());

    EXPECT_TRUE(awaitTask(failureOf(language->read())).value().contains(QStringLiteral("JSON")));
    EXPECT_FALSE(awaitTask(failureOf(appearance->read())).value().isEmpty());
    // A number no double holds fails the read the same way.
    putFile(language->path(), R"({"learning":"de","size":1e400})");
    EXPECT_TRUE(awaitTask(failureOf(language->read())).value().contains(QStringLiteral("JSON")));
    // So does nesting deeper than any preference needs.
    putFile(language->path(), QByteArray::fromStdString(tarvelo::testing::deeplyNestedJson(
                                  tarvelo::text_rules::kJsonNestingLimit)));
    EXPECT_TRUE(awaitTask(failureOf(language->read())).value().contains(QStringLiteral("JSON")));

    app_core::LanguagePrefsController languages(language);
    app_core::AppearanceController appearances(appearance);
    int changes = 0;
    QObject::connect(&languages, &app_core::LanguagePrefsController::changed, [&] { ++changes; });
    QObject::connect(&appearances, &app_core::AppearanceController::changed, [&] { ++changes; });
    // The language file still holds the deeply nested text at this point, so both loads fail
    // inside their controllers.
    awaitTask(languages.load());
    awaitTask(appearances.load());
    EXPECT_EQ(languages.prefs(), LanguagePrefs{});
    EXPECT_EQ(appearances.mode(), AppearanceMode::System);
    // One signal from each controller, although the values end up at their defaults.
    EXPECT_EQ(changes, 2);
}

TEST_F(PreferenceStoresTest, ChoicesMadeThroughTheControllersSurviveARestart) {
    // Weak pointers watch the stores without keeping them alive. The test moves its own references
    // into the controllers, so expiry means that the controllers and the pending writes have let
    // go.
    std::weak_ptr<FileLanguagePrefsStore> oldLanguage;
    std::weak_ptr<FileAppearanceStore> oldAppearance;
    {
        auto languageStore = openLanguage();
        auto appearanceStore = openAppearance();
        oldLanguage = languageStore;
        oldAppearance = appearanceStore;
        app_core::LanguagePrefsController languages(std::move(languageStore));
        app_core::AppearanceController appearances(std::move(appearanceStore));
        awaitTask(languages.load());
        awaitTask(appearances.load());
        // The setters are not awaited, and the controllers are destroyed right after them with
        // writes possibly still under way. Light followed by Dark also checks that the later
        // choice wins.
        languages.setLearningLanguage(QStringLiteral("de"));
        languages.setExplanationLanguage(QStringLiteral("fr"));
        appearances.setMode(AppearanceMode::Light);
        appearances.setMode(AppearanceMode::Dark);
    }
    // The stores outlive their controllers until the writes they were given are done.
    ASSERT_TRUE(tarvelo::testing::waitUntil(
        [&] { return oldLanguage.expired() && oldAppearance.expired(); }));

    app_core::LanguagePrefsController languages(openLanguage());
    app_core::AppearanceController appearances(openAppearance());
    awaitTask(languages.load());
    awaitTask(appearances.load());
    // The last value is false because choosing an explanation language ends following the learning
    // language.
    EXPECT_EQ(languages.prefs(),
              (LanguagePrefs{QStringLiteral("de"), QStringLiteral("fr"), false}));
    EXPECT_EQ(appearances.mode(), AppearanceMode::Dark);
    // Hidden entries are counted too, so a leftover temporary with a leading dot would show. The
    // two files are appearance and language.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left";
}

TEST_F(PreferenceStoresTest, WritesLandInCallOrder) {
    const auto store = openAppearance();
    ASSERT_TRUE(store);
    // These writes are started without waiting. The last of them, i = 19, is Light, so if it
    // landed after the final Dark the file would read "light".
    for (int i = 0; i < 20; ++i)
        store->write(i % 2 ? AppearanceMode::Light : AppearanceMode::Dark);
    ASSERT_TRUE(awaitTask(store->write(AppearanceMode::Dark)));

    EXPECT_EQ(contentOf(store->path()), QByteArray("dark"));
}

TEST_F(PreferenceStoresTest, WidelyReadableOldFileBecomesPrivateWhenReplaced) {
    const auto store = openLanguage();
    ASSERT_TRUE(store);
    putFile(store->path(), "{}");
    // Sets 0644. Overwriting an existing file in place keeps its rights, so the 0600 below has to
    // come from the store.
    ASSERT_TRUE(QFile::setPermissions(store->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther));

    ASSERT_TRUE(awaitTask(store->write(LanguagePrefs{})));

    EXPECT_EQ(rightsOf(store->path()), 0600);
}

TEST_F(PreferenceStoresTest, FailedWriteKeepsTheOldFile) {
    const auto store = openAppearance();
    ASSERT_TRUE(store);
    ASSERT_TRUE(awaitTask(store->write(AppearanceMode::Light)));
    // The folder is swapped for a plain file of the same name, which leaves the store nowhere to
    // write. The failing write must report an error and leave that file's content as it is.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    putFile(folder, "not a folder");

    EXPECT_FALSE(awaitTask(failureOf(store->write(AppearanceMode::Dark))).value().isEmpty());
    EXPECT_EQ(contentOf(folder), QByteArray("not a folder"));
}

} // namespace
} // namespace tarvelo::settings
