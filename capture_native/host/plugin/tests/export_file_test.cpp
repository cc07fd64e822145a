/*
 * Checks "saveExportFile" from its arguments to the finished file. A call goes through the
 * argument check, a save dialog that proposes a name, the writing of the bytes and a file manager
 * asked to show the result. The dialog and the file manager are fakes: a test sets their answers
 * before the call and reads afterwards what they were asked. The files are real ones in the
 * fixture's folder.
 */
#include "capture_native/host/plugin/export_file_saver.h"
#include "capture_native/host/plugin/tests/plugin_fixture.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace tarvelo;
using PluginTest = tarvelo::host::testing::PluginFixture;

namespace {

QVariantMap exportArgs(const QString& name, const QByteArray& bytes) {
    return {{QStringLiteral("suggestedName"), name}, {QStringLiteral("bytes"), bytes}};
}

} // namespace

TEST_F(PluginTest, ExportNeedsANameAndBytes) {
    start();
    const engine::PlatformError error =
        badArgs(QStringLiteral("saveExportFile needs suggestedName + bytes"));
    EXPECT_EQ(call(QStringLiteral("saveExportFile")).error(), error);
    EXPECT_EQ(call(QStringLiteral("saveExportFile"),
                   QVariantMap{{QStringLiteral("bytes"), QByteArray("x")}})
                  .error(),
              error);
    // The bytes must arrive as a byte array; text is refused even though it could be converted.
    EXPECT_EQ(
        call(QStringLiteral("saveExportFile"),
             QVariantMap{{QStringLiteral("suggestedName"), QStringLiteral("tarvelo-export.csv")},
                         {QStringLiteral("bytes"), QStringLiteral("word,context")}})
            .error(),
        error);
    // Refused arguments never get as far as opening the dialog.
    EXPECT_TRUE(saveDialog->requests.isEmpty());
}

TEST_F(PluginTest, TheDialogProposesABareNameAndOnlyItsTypeWhereTheSystemKnowsIt) {
    // The isolated world hides the system's data folders; the type database lives there.
    qputenv("XDG_DATA_DIRS", qgetenv("XDG_DATA_DIRS") + ":/usr/local/share:/usr/share");
    // Started only after the data path has been widened, so that the plug-in runs with the type
    // database within reach.
    start();
    struct Case {
        const char* suggested;
        const char* proposed;
        bool filtered;
    };
    // Only the last part of the suggested name is kept, so a path cannot choose the folder. ".."
    // leaves no usable name and is proposed as empty. A name without a suffix has no type to
    // filter by.
    const Case cases[] = {
        {"tarvelo-export.csv", "tarvelo-export.csv", true},
        {"../../.config/autostart/tarvelo-export.csv", "tarvelo-export.csv", true},
        {"/etc/tarvelo-export.csv", "tarvelo-export.csv", true},
        {"words", "words", false},
        {"..", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested);
        saveDialog->requests.clear();
        const engine::MethodResult result =
            call(QStringLiteral("saveExportFile"),
                 exportArgs(QString::fromLatin1(c.suggested), "a,b\n"));
        ASSERT_TRUE(result.isSuccess());
        ASSERT_EQ(saveDialog->requests.size(), 1);
        EXPECT_EQ(saveDialog->requests[0].suggestedName, QString::fromLatin1(c.proposed));
        // Only the end of the filter is compared, because the words before the pattern come from
        // the system's type database.
        if (c.filtered)
            EXPECT_TRUE(saveDialog->requests[0].nameFilter.endsWith(QStringLiteral("(*.csv)")))
                << saveDialog->requests[0].nameFilter.toStdString();
        else
            EXPECT_TRUE(saveDialog->requests[0].nameFilter.isEmpty());
    }
}

TEST_F(PluginTest, ACancelledExportAnswersNilAndWritesNothing) {
    start();
    saveDialog->answer = std::nullopt;
    const engine::MethodResult result =
        call(QStringLiteral("saveExportFile"), exportArgs(QStringLiteral("tarvelo.apkg"), "PK"));
    ASSERT_TRUE(result.isSuccess());
    // Cancelling is a success with no value, which lets the caller tell it from a failed save.
    EXPECT_FALSE(result.value().isValid());
    EXPECT_TRUE(fileRevealer->revealed.isEmpty());
}

TEST_F(PluginTest, AnExportIsWrittenWholeThenShownAndAnswersItsPathAndWhetherItShowed) {
    start();
    const QString target = folder.filePath(QStringLiteral("exports/tarvelo-export.csv"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    QFile old(target);
    // An existing file at the target must be replaced as a whole, with nothing of its contents
    // left over.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old contents that are longer") > 0);
    old.close();
    saveDialog->answer = target;
    // 13 bytes repeated 20000 times make 260000 bytes, so a file that was only partly written
    // would show up in the comparison.
    const QByteArray bytes = QByteArray("word,context\n").repeated(20000);

    // The second round writes over the first one's result. If the file manager cannot show the
    // file, the export still succeeds and only "revealed" turns false.
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "the file manager shows it" : "nothing shows it");
        fileRevealer->succeeds = shows;
        fileRevealer->revealed.clear();
        const engine::MethodResult result =
            call(QStringLiteral("saveExportFile"),
                 exportArgs(QStringLiteral("tarvelo-export.csv"), bytes));

        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        EXPECT_EQ(result.value().toMap(), (QVariantMap{{QStringLiteral("path"), target},
                                                       {QStringLiteral("revealed"), shows}}));
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), bytes);
        EXPECT_EQ(fileRevealer->revealed, QStringList{target});
        // The folder lists the target alone, so no second file by another name is left beside it.
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("tarvelo-export.csv")});
    }
}

TEST_F(PluginTest, AFailedExportAnswersSaveFailedAndLeavesNoFileBehind) {
    start();
    struct Case {
        const char* name;
        // Runs inside the loop, so each obstacle is set up just before the export that should fail
        // on it.
        std::function<QString()> prepare; // answers the chosen path, or empty to skip
    };
    const Case cases[] = {
        {"the chosen name is a folder",
         [this] {
             // Creating a folder inside the path makes the path itself a folder, and one that is
             // not empty, so no file can take its place.
             const QString path = folder.filePath(QStringLiteral("taken/tarvelo.apkg"));
             QDir().mkpath(path + QStringLiteral("/inside"));
             return path;
         }},
        {"the folder is not writable",
         [this]() -> QString {
             if (geteuid() == 0)
                 return {}; // folder rights do not bind root
             const QString dir = folder.filePath(QStringLiteral("locked"));
             QDir().mkpath(dir);
             // The owner may still list and enter the folder but not create files in it. Listing
             // has to work for the comparison before and after the export.
             QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
             return dir + QStringLiteral("/tarvelo.apkg");
         }},
        {"the folder does not exist",
         [this] { return folder.filePath(QStringLiteral("missing/tarvelo.apkg")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.prepare();
        if (path.isEmpty())
            continue;
        // Taken after prepare, so that what the case itself created is not counted as left behind.
        // For the missing folder both lists are empty.
        const QStringList before =
            QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        saveDialog->answer = path;

        const engine::MethodResult result =
            call(QStringLiteral("saveExportFile"),
                 exportArgs(QStringLiteral("tarvelo.apkg"), "PK\x03\x04"));

        ASSERT_TRUE(result.isError());
        EXPECT_EQ(result.error().code, QStringLiteral("save_failed"));
        EXPECT_FALSE(result.error().message.isEmpty());
        EXPECT_FALSE(result.error().details.isValid());
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  before);
        EXPECT_TRUE(fileRevealer->revealed.isEmpty());
    }
}
