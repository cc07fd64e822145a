/*
 * Runs the importer on small fixture sources and checks the SQLite lexicon it writes through the
 * same Lexicon class that answers lookups. The fixture class gives every test its own temporary
 * directory, and importFixture builds a new file there on each call. The tests cover the imported
 * content, repeatable output, exit codes on failure and the refusal of files that are no lexicon.
 */
#include "backend/lexicon/tests/lexicon_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tarvelo::lexicon {
namespace {

using testing::runImporter;

class ImporterFixture : public ::testing::Test {
protected:
    QString importFixture(const QString& name) {
        const QString output = _dir.filePath(name);
        QString errors;
        const int code = runImporter({"--wordnet", TARVELO_LEXICON_FIXTURE "/wordnet", "--gcide",
                                      TARVELO_LEXICON_FIXTURE "/dictd/gcide", "--freedict",
                                      TARVELO_LEXICON_FIXTURE "/dictd", "--output", output},
                                     &errors);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. A failed import therefore still hands back the path.
        EXPECT_EQ(code, 0) << errors.toStdString();
        return output;
    }

    // Deletes the directory and the databases in it when the fixture object goes, after the test's
    // own Lexicon is closed.
    QTemporaryDir _dir;
};

TEST_F(ImporterFixture, FixtureWordsHaveSensesInFrequencyOrderReadingsOriginAndTranslations) {
    Lexicon lexicon(importFixture("lexicon.sqlite").toStdString());

    const Lookup bank = lexicon.explain("Bank", "en", "en");
    // Stops the test here on a failed lookup, before the entry is dereferenced.
    ASSERT_EQ(bank.status, LookupStatus::found);
    // cntlist.rev tags the river bank 25 times and the institution 20.
    EXPECT_EQ(
        testing::sensesText(*bank.entry),
        "noun: sloping land (especially the slope beside a body of water)\n"
        "noun: a financial institution that accepts deposits and channels the money into lending "
        "activities\n");
    EXPECT_EQ(bank.entry->readings.front().ipaUs, "bˈæŋk");
    EXPECT_EQ(bank.entry->readings.front().ipaUk, "bˈaŋk");

    const Lookup mice = lexicon.explain("mice", "en", "en");
    ASSERT_EQ(mice.status, LookupStatus::found);
    EXPECT_EQ(mice.entry->headword, "mouse");
    ASSERT_TRUE(mice.entry->origin);
    // GCIDE's "AS. m[=u]s" nests a mark inside the etymology's brackets.
    EXPECT_EQ(mice.entry->origin->evolution,
              (std::vector<std::string>{"Old English — mūs", "Middle English — mous",
                                        "English — mouse"}));

    // An irregular form, asked for with a regional tag: "en-GB" has to be accepted as English.
    const Lookup ran = lexicon.explain("ran", "en-GB", "es");
    ASSERT_EQ(ran.status, LookupStatus::found);
    EXPECT_EQ(ran.entry->headword, "run");

    const Lookup translated = lexicon.explain("bank", "en", "es-ES");
    EXPECT_EQ(translated.entry->summary, "bank — billetedebanco, banco, escaño");
}

// The two runs differ in nothing but the output name, so a timestamp or an unstable row order in
// the file would show up here.
TEST_F(ImporterFixture, SameInputsGiveTheSameBytes) {
    QFile first(importFixture("first.sqlite"));
    QFile second(importFixture("second.sqlite"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), second.readAll());
}

TEST_F(ImporterFixture, MissingSourceFailsWithoutLeavingAFile) {
    const QString output = _dir.filePath("broken.sqlite");
    QString errors;
    // A source that cannot be opened ends with exit code 1, and no partial database may remain at
    // the output path.
    EXPECT_EQ(runImporter({"--wordnet", _dir.filePath("nowhere"), "--output", output}, &errors), 1);
    EXPECT_TRUE(errors.contains("cannot open")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(output));
    // Naming no source at all gives a different code, 2.
    EXPECT_EQ(runImporter({"--output", output}), 2);
}

TEST(LexiconFile, AFileThatIsNotALexiconIsUnavailable) {
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, not even close to one; long enough to be read as a header");
    // Flushes the text to disk before the lexicon opens the file by name.
    junk.close();
    EXPECT_THROW(Lexicon(junk.fileName().toStdString()), LexiconUnavailable);
    // A missing file must raise the same exception, not be created as an empty database.
    EXPECT_THROW(Lexicon(dir.filePath("missing.sqlite").toStdString()), LexiconUnavailable);
}

} // namespace
} // namespace tarvelo::lexicon
