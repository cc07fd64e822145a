/*
 * Builds real deck packages, unzips them and queries the database inside, so the builder is judged
 * by its finished output. The fixture first redirects the temporary and cache folders into a
 * folder of its own; most tests then call build(), open member 0 as a Collection and compare whole
 * rows or exact JSON text. The last tests look at the work folder and make the folder or the
 * database write fail. They change the environment and a process limit, so tests of this fixture
 * cannot share a process in parallel.
 */
#include "tarvelo_app_core/src/anki/anki_deck_builder.h"
#include "tarvelo_app_core/src/anki/anki_deck_error.h"
#include "tarvelo_app_core/src/anki/tests/deck_package_reader.h"
#include "tarvelo_local_store/src/sqlite_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>

namespace tarvelo::app_core::anki {
namespace {

using testing::Collection;
using Json = nlohmann::ordered_json;

// The 123 ms are there to be seen: row ids keep them, so the first note is 1700000000123.
constexpr std::int64_t kNowMs = 1700000000123;

api::ExportRow exportRow(const QString& word, const QString& definition, const QString& context,
                         const QString& contextLanguage, const QString& targetLanguage) {
    // The struct is filled by position, and its order (context second, definition fourth) differs
    // from this function's parameters. All five are strings, so a swap would compile and only show
    // up as wrong fields.
    return {word, context, contextLanguage, definition, targetLanguage};
}

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Parses a JSON column and checks that it was written compactly, keys in their order.
Json compactJson(const QString& text) {
    const std::string utf8 = text.toStdString();
    // The ordered type keeps keys as they were read, so dump() can match the input even where the
    // keys are not sorted, as in a field entry that starts with "name", "ord", "font". The plain
    // json type would sort them and the comparison would fail.
    Json parsed = Json::parse(utf8);
    EXPECT_EQ(parsed.dump(), utf8);
    return parsed;
}

// Points the shared temporary folder and the user's cache folder at fresh ones of the
// test's own, so what the builder leaves in either can be seen.
class AnkiDeckBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _savedTmpDir = qgetenv("TMPDIR");
        _savedCache = qgetenv("XDG_CACHE_HOME");
        // Only the shared folder is made in advance. The cache folder is left missing, so a build
        // has to create the whole path down to its work folder.
        QDir(_tmp.path()).mkdir(QStringLiteral("shared"));
        qputenv("TMPDIR", sharedTmp().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (_tmp.path() + QStringLiteral("/cache")).toLocal8Bit());
    }
    void TearDown() override {
        qputenv("TMPDIR", _savedTmpDir);
        qputenv("XDG_CACHE_HOME", _savedCache);
    }

    QString sharedTmp() const { return _tmp.path() + QStringLiteral("/shared"); }
    QString workFolder() const {
        return _tmp.path() + QStringLiteral("/cache/org.tarvelo.Tarvelo");
    }

    // What stays in the shared temporary folder and in the work folder.
    QStringList leftInTmp() const {
        // Hidden is needed to see names with a leading dot. A folder that does not exist lists as
        // empty, so a missing work folder counts as nothing left.
        const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        return QDir(sharedTmp()).entryList(filter) + QDir(workFolder()).entryList(filter);
    }

    QByteArray build(const std::vector<api::ExportRow>& rows, bool attribution = true,
                     std::int64_t nowMs = kNowMs) const {
        return AnkiDeckBuilder().build(rows, attribution, nowMs);
    }

    QTemporaryDir _tmp;
    QByteArray _savedTmpDir;
    QByteArray _savedCache;
};

TEST_F(AnkiDeckBuilderTest, PackageHoldsTheCollectionThenAnEmptyMediaMap) {
    const auto members = testing::unzipPackage(build({}));

    // Fatal on a mismatch, because the lines below index both members.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, QStringLiteral("collection.anki2"));
    // An SQLite 3 database file begins with this text, so the member is the database file itself
    // and not a dump of it.
    EXPECT_TRUE(members[0].bytes.startsWith("SQLite format 3"));
    EXPECT_EQ(members[1].name, QStringLiteral("media"));
    EXPECT_EQ(members[1].bytes, QByteArrayLiteral("{}"));
    EXPECT_TRUE(leftInTmp().isEmpty()) << leftInTmp().join(u' ').toStdString();
}

TEST_F(AnkiDeckBuilderTest, EmptyExportIsACompleteCollectionWithoutNotes) {
    const Collection collection(testing::unzipPackage(build({}))[0].bytes);

    EXPECT_EQ(collection.text("pragma integrity_check"), QStringLiteral("ok"));
    // The full list also shows what is absent: a UNIQUE constraint would add an sqlite_autoindex
    // entry. With none for notes.guid, rows that share a guid can sit in one collection, which the
    // write-failure test at the end relies on.
    EXPECT_EQ(collection.rows("select type, name, tbl_name from sqlite_master order by name"),
              (QStringList{
                  "'table'|'cards'|'cards'",
                  "'table'|'col'|'col'",
                  "'table'|'graves'|'graves'",
                  "'index'|'ix_cards_nid'|'cards'",
                  "'index'|'ix_cards_sched'|'cards'",
                  "'index'|'ix_cards_usn'|'cards'",
                  "'index'|'ix_notes_csum'|'notes'",
                  "'index'|'ix_notes_usn'|'notes'",
                  "'index'|'ix_revlog_cid'|'revlog'",
                  "'index'|'ix_revlog_usn'|'revlog'",
                  "'table'|'notes'|'notes'",
                  "'table'|'revlog'|'revlog'",
              }));
    // The order of the columns counts: with due last, the cards of one deck and queue can be read
    // from the index already sorted by due.
    EXPECT_EQ(
        collection.text("select group_concat(name, ',') from pragma_index_info('ix_cards_sched')"),
        QStringLiteral("did,queue,due"));

    const struct {
        const char* table;
        const char* columns;
    } tables[] = {
        {"col", "id INTEGER pk, crt INTEGER not null, mod INTEGER not null, scm INTEGER not null, "
                "ver INTEGER not null, dty INTEGER not null, usn INTEGER not null, "
                "ls INTEGER not null, conf TEXT not null, models TEXT not null, "
                "decks TEXT not null, dconf TEXT not null, tags TEXT not null"},
        {"notes", "id INTEGER pk, guid TEXT not null, mid INTEGER not null, mod INTEGER not null, "
                  "usn INTEGER not null, tags TEXT not null, flds TEXT not null, "
                  "sfld INTEGER not null, csum INTEGER not null, flags INTEGER not null, "
                  "data TEXT not null"},
        {"cards", "id INTEGER pk, nid INTEGER not null, did INTEGER not null, "
                  "ord INTEGER not null, mod INTEGER not null, usn INTEGER not null, "
                  "type INTEGER not null, queue INTEGER not null, due INTEGER not null, "
                  "ivl INTEGER not null, factor INTEGER not null, reps INTEGER not null, "
                  "lapses INTEGER not null, left INTEGER not null, odue INTEGER not null, "
                  "odid INTEGER not null, flags INTEGER not null, data TEXT not null"},
        {"revlog", "id INTEGER pk, cid INTEGER not null, usn INTEGER not null, "
                   "ease INTEGER not null, ivl INTEGER not null, lastIvl INTEGER not null, "
                   "factor INTEGER not null, time INTEGER not null, type INTEGER not null"},
        {"graves", "usn INTEGER not null, oid INTEGER not null, type INTEGER not null"},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        // Column names, types, order and constraints all count; upper-casing both sides leaves
        // only letter case out of the comparison.
        EXPECT_EQ(collection.columns(QString::fromLatin1(t.table)).toUpper(),
                  QString::fromLatin1(t.columns).toUpper());
    }

    // mod and scm are in milliseconds but hold whole seconds, so 1700000000123 appears as
    // 1700000000000.
    EXPECT_EQ(collection.rows("select id, crt, mod, scm, ver, dty, usn, ls, tags from col"),
              QStringList{"1|1411124400|1700000000000|1700000000000|11|0|0|0|'{}'"});
    EXPECT_EQ(collection.text("select (select count(*) from notes) || '/' || "
                              "(select count(*) from cards) || '/' || "
                              "(select count(*) from revlog) || '/' || "
                              "(select count(*) from graves)"),
              QStringLiteral("0/0/0/0"));
}

TEST_F(AnkiDeckBuilderTest, CollectionRowDescribesTheNoteTypeDeckAndOptions) {
    // Flooring and truncating differ only below zero: -1500 / 1000 truncates to -1, while -2 is
    // expected. It appears as -2000 in the collection row and as -2 in the note type and the deck,
    // which count in seconds.
    const std::int64_t nowMs = -1500; // rounds down to -2 s
    const Collection collection(testing::unzipPackage(build({}, true, nowMs))[0].bytes);

    EXPECT_EQ(collection.text("select mod || '/' || scm from col"), QStringLiteral("-2000/-2000"));
    // Compared as text, so key order and number forms count too. The current deck stays 1,
    // although the exported cards go to 1718384000002, and curModel has to equal the key used in
    // the models column.
    EXPECT_EQ(collection.text("select conf from col"),
              QStringLiteral(
                  R"({"activeDecks":[1],"addToCur":true,"collapseTime":1200,"curDeck":1,)"
                  R"("curModel":"1718384000001","dueCounts":true,"estTimes":true,"newBury":true,)"
                  R"("newSpread":0,"nextPos":1,"sortBackwards":false,"sortType":"noteFld",)"
                  R"("timeLim":0})"));

    const Json models = compactJson(collection.text("select models from col"));
    ASSERT_EQ(keysOf(models), std::vector<std::string>{"1718384000001"});
    const Json& model = models["1718384000001"];
    EXPECT_EQ(keysOf(model),
              (std::vector<std::string>{"css", "did", "flds", "id", "latexPost", "latexPre",
                                        "latexsvg", "mod", "name", "req", "sortf", "tags", "tmpls",
                                        "type", "usn", "vers"}));
    EXPECT_EQ(model["css"], ".card {\n"
                            "  font-family: -apple-system, \"Helvetica Neue\", Arial, sans-serif;\n"
                            "  font-size: 20px;\n"
                            "  text-align: center;\n"
                            "  color: #2b2320;\n"
                            "  background-color: #faf6f0;\n"
                            "}\n"
                            ".tarvelo-context {\n"
                            "  margin-top: 14px;\n"
                            "  font-size: 16px;\n"
                            "  font-style: italic;\n"
                            "  color: #6f655c;\n"
                            "}\n");
    // The note type names its deck by a number but holds its own id as a string; the comparisons
    // are type-sensitive, so the two forms cannot be swapped unnoticed.
    EXPECT_EQ(model["did"], 1718384000002);
    EXPECT_EQ(model["id"], "1718384000001");
    EXPECT_EQ(model["mod"], -2);
    EXPECT_EQ(model["name"], "Tarvelo");
    // Only the two ends of the LaTeX preamble are pinned. The 31 characters are the 29 of its
    // first line, the line break and the backslash that opens the next line.
    EXPECT_EQ(model["latexPre"].get<std::string>().substr(0, 31),
              "\\documentclass[12pt]{article}\n\\");
    EXPECT_TRUE(model["latexPre"].get<std::string>().ends_with(
        "\\setlength{\\parindent}{0in}\n\\begin{document}\n"));
    EXPECT_EQ(model["latexPost"], "\\end{document}");
    // Template 0 needs field 0, Word, to be filled. This has to change together with qfmt, which
    // shows just that field.
    EXPECT_EQ(model["req"].dump(), R"([[0,"all",[0]]])");
    EXPECT_EQ(
        model["flds"].dump(),
        R"([{"name":"Word","ord":0,"font":"Arial","media":[],"rtl":false,"size":20,"sticky":false},)"
        R"({"name":"Definition","ord":1,"font":"Arial","media":[],"rtl":false,"size":20,"sticky":false},)"
        R"({"name":"Context","ord":2,"font":"Arial","media":[],"rtl":false,"size":20,"sticky":false}])");
    ASSERT_EQ(model["tmpls"].size(), 1u);
    const Json& card = model["tmpls"][0];
    EXPECT_EQ(keysOf(card), (std::vector<std::string>{"name", "ord", "qfmt", "afmt", "bqfmt",
                                                      "bafmt", "bfont", "bsize", "did"}));
    EXPECT_EQ(card["qfmt"], "{{Word}}");
    // The Context section is dropped from the card when the field is empty, so a row without
    // context shows no empty block. The names in braces have to match the field names above
    // exactly.
    EXPECT_EQ(card["afmt"],
              "{{FrontSide}}\n\n<hr id=\"answer\">\n\n{{Definition}}\n"
              "{{#Context}}<div class=\"tarvelo-context\">{{Context}}</div>{{/Context}}");
    EXPECT_TRUE(card["did"].is_null());

    const Json decks = compactJson(collection.text("select decks from col"));
    ASSERT_EQ(keysOf(decks), (std::vector<std::string>{"1", "1718384000002"}));
    const std::vector<std::string> deckKeys{
        "collapsed", "conf", "desc", "dyn",      "extendNew", "extendRev", "id",
        "lrnToday",  "mod",  "name", "newToday", "revToday",  "timeToday", "usn"};
    EXPECT_EQ(keysOf(decks["1"]), deckKeys);
    EXPECT_EQ(keysOf(decks["1718384000002"]), deckKeys);
    // The Default deck keeps its own mod and usn 0, untouched by the export second -2. The
    // exported deck below carries that second and usn -1, the mark Anki uses for changes not yet
    // synced.
    EXPECT_EQ(decks["1"].dump(),
              R"({"collapsed":false,"conf":1,"desc":"","dyn":0,"extendNew":10,"extendRev":50,)"
              R"("id":1,"lrnToday":[0,0],"mod":1425279151,"name":"Default","newToday":[0,0],)"
              R"("revToday":[0,0],"timeToday":[0,0],"usn":0})");
    EXPECT_EQ(decks["1718384000002"].dump(),
              R"({"collapsed":false,"conf":1,"desc":"Captured with Tarvelo","dyn":0,"extendNew":0,)"
              R"("extendRev":50,"id":1718384000002,"lrnToday":[0,0],"mod":-2,"name":"Tarvelo",)"
              R"("newToday":[0,0],"revToday":[0,0],"timeToday":[0,0],"usn":-1})");

    // Both decks point at options group 1 through their conf value, so this group has to exist
    // under the key "1".
    EXPECT_EQ(collection.text("select dconf from col"),
              QStringLiteral(
                  R"({"1":{"autoplay":true,"id":1,"lapse":{"delays":[10],"leechAction":0,)"
                  R"("leechFails":8,"minInt":1,"mult":0},"maxTaken":60,"mod":0,"name":"Default",)"
                  R"("new":{"bury":true,"delays":[1,10],"initialFactor":2500,"ints":[1,4,7],)"
                  R"("order":1,"perDay":20,"separate":true},"replayq":true,"rev":{"bury":true,)"
                  R"("ease4":1.3,"fuzz":0.05,"ivlFct":1,"maxIvl":36500,"minSpace":1,)"
                  R"("perDay":100},"timer":0,"usn":0}})"));
}

TEST_F(AnkiDeckBuilderTest, EachRowBecomesANoteAndACardInOrder) {
    const QChar us(0x1F);
    // The three rows cover text that needs escaping, a row with nothing in it and a language with
    // an inner space. The separator placed inside the first context has to vanish, or that note
    // would split into four fields instead of three.
    const Collection collection(testing::unzipPackage(build({
        exportRow(QStringLiteral("<b>&"), QStringLiteral("bold & brave"),
                  QStringLiteral("He said <b>") + us + QStringLiteral("hi\u0001</b>"),
                  QStringLiteral("fr"), QStringLiteral("en")),
        exportRow({}, {}, {}, {}, {}),
        exportRow(QStringLiteral("apple"), QStringLiteral("a fruit\n\"red\""), {}, {},
                  QStringLiteral("pt BR")),
    }))[0]
                                    .bytes);

    // flds holds escaped text, while sfld and csum come from the raw word: 2327484447 is the
    // checksum of <b>& itself. The empty row still becomes a note, with two separators around
    // empty fields. Note ids go up by two per row, ending in 123, 125 and 127, which leaves the id
    // after each one free for its card.
    EXPECT_EQ(collection.rows("select id, guid, mid, mod, usn, tags, flds, sfld, csum, flags, "
                              "data from notes order by id"),
              (QStringList{
                  "1700000000123|'PE#&n2F}NH'|1718384000001|1700000000|-1|"
                  "' en ctx-fr captured-with-tarvelo '|'&lt;b&gt;&amp;" +
                      QString(us) + "bold &amp; brave" + us +
                      "He said &lt;b&gt;hi&lt;/b&gt;'|'<b>&'|2327484447|0|''",
                  "1700000000125|'DWWssw9SOM'|1718384000001|1700000000|-1|"
                  "' captured-with-tarvelo '|'" +
                      QString(us) + us + "'|''|3661210606|0|''",
                  "1700000000127|'D.>}A(i;zo'|1718384000001|1700000000|-1|"
                  "' pt-BR captured-with-tarvelo '|'apple" +
                      QString(us) + "a fruit\n\"red\"" + us + "'|'apple'|3502124484|0|''",
              }));
    // A card's id is its note's id plus one, and nid points back to the note. type and queue 0
    // mark a new card, for which due is a position: it counts the rows from 1 and so keeps the
    // export order.
    EXPECT_EQ(
        collection.rows("select id, nid, did, ord, mod, usn, type, queue, due, ivl, factor, "
                        "reps, lapses, left, odue, odid, flags, data from cards order by id"),
        (QStringList{
            "1700000000124|1700000000123|1718384000002|0|1700000000|-1|0|0|1|0|0|0|0|0|0|0|0|''",
            "1700000000126|1700000000125|1718384000002|0|1700000000|-1|0|0|2|0|0|0|0|0|0|0|0|''",
            "1700000000128|1700000000127|1718384000002|0|1700000000|-1|0|0|3|0|0|0|0|0|0|0|0|''",
        }));
}

TEST_F(AnkiDeckBuilderTest, AttributionOffLeavesOnlyLanguageTags) {
    const Collection collection(testing::unzipPackage(build(
        {exportRow(QStringLiteral("a"), {}, {}, {}, {}),
         exportRow(QStringLiteral("b"), {}, {}, QStringLiteral("fr"), QStringLiteral("en"))},
        false))[0]
                                    .bytes);

    // With no language and no attribution the column holds an empty string and not null, since
    // tags is declared not null.
    EXPECT_EQ(collection.rows("select tags from notes order by id"),
              (QStringList{"''", "' en ctx-fr '"}));
}

TEST_F(AnkiDeckBuilderTest, ManyRowsAllArrive) {
    std::vector<api::ExportRow> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back(exportRow(QStringLiteral("word%1").arg(i),
                                 QStringLiteral("meaning %1").arg(i), {}, {},
                                 QStringLiteral("en")));
    const Collection collection(testing::unzipPackage(build(rows))[0].bytes);

    // Two ids per row carry the last note to 1700000000123 + 2 * 4999 = 1700000010121, about ten
    // seconds past the export time. The distinct count shows that no two of these words share a
    // guid.
    EXPECT_EQ(collection.text("select count(*) || '/' || count(distinct guid) || '/' || "
                              "min(id) || '/' || max(id) from notes"),
              QStringLiteral("5000/5000/1700000000123/1700000010121"));
    // The join drops a card that has no note, so the count reaches 5000 only when each link and
    // each position is right. For the last row, (1700000010121 - 1700000000123) / 2 + 1 = 5000.
    EXPECT_EQ(
        collection.text(
            "select count(*) from cards join notes on notes.id = cards.nid "
            "where cards.id = notes.id + 1 and cards.due = (notes.id - 1700000000123) / 2 + 1"),
        QStringLiteral("5000"));
    EXPECT_EQ(collection.text("select sfld from notes where id = 1700000010121"),
              QStringLiteral("word4999"));
}

TEST_F(AnkiDeckBuilderTest, ReexportKeepsGuidsAndTakesNewIds) {
    const std::vector<api::ExportRow> rows{exportRow(
        QStringLiteral("apple"), QStringLiteral("a fruit"), {}, {}, QStringLiteral("en"))};
    const Collection first(testing::unzipPackage(build(rows, true, kNowMs))[0].bytes);
    // One day later in milliseconds, a shift far larger than the two ids that a single row takes,
    // so no id can repeat.
    const Collection second(testing::unzipPackage(build(rows, true, kNowMs + 86400000))[0].bytes);

    // The guid must not depend on the export time: a later import finds the existing note by it,
    // even though the row ids have moved on.
    EXPECT_EQ(first.text("select guid from notes"), QStringLiteral("LSe1md#24N"));
    EXPECT_EQ(second.text("select guid from notes"), QStringLiteral("LSe1md#24N"));
    EXPECT_NE(first.text("select id from notes"), second.text("select id from notes"));
    EXPECT_NE(first.text("select id from cards"), second.text("select id from cards"));
}

TEST_F(AnkiDeckBuilderTest, WorkFilesLiveInTheUsersOwnCacheFolder) {
    build({});
    EXPECT_TRUE(QDir(sharedTmp()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    struct stat status {};
    // The work folder itself outlives the build; leftInTmp lists what is inside it, not the
    // folder. Mode 0700 keeps other users out of the collection while it is being written.
    ASSERT_EQ(::stat(QFile::encodeName(workFolder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A cache folder that cannot be made fails the build; nothing goes elsewhere instead.
    QFile blocker(_tmp.path() + QStringLiteral("/not-a-folder"));
    // A regular file stands where the cache folder should be, so making a folder below it fails
    // even for root, whom permission bits would not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CACHE_HOME", blocker.fileName().toLocal8Bit());
    EXPECT_THROW(build({}), AnkiDeckError);
    // Both folders listed here exist since the first build, so a fallback to either that left
    // something behind would show.
    EXPECT_TRUE(leftInTmp().isEmpty());
}

// A file-size limit makes the collection's writes fail midway, as a full disk would.
TEST_F(AnkiDeckBuilderTest, FailedDatabaseWriteThrowsAndLeavesNothingBehind) {
    // 2000 definitions of 200 characters come to 400,000 bytes, well past the 65,536 allowed
    // below, so the data cannot fit in the file. The rows share word and language and therefore
    // one guid, which the schema permits, so the duplicates are not what makes the build throw.
    std::vector<api::ExportRow> rows(
        2000, exportRow(QStringLiteral("word"), QString(200, u'x'), {}, {}, QStringLiteral("en")));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with EFBIG instead and SQLite can report an error.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops. An unprivileged process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    // A non-fatal check, because a fatal one would leave the test here with the limit still in
    // force for the tests that follow.
    EXPECT_THROW(build(rows), local_store::sqlite::Error);

    // The limit goes back first: with the old handler restored while the limit still held, a large
    // write could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_TRUE(leftInTmp().isEmpty()) << leftInTmp().join(u' ').toStdString();
}

} // namespace
} // namespace tarvelo::app_core::anki
