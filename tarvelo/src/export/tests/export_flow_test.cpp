/*
 * Checks the export flow without its dialog: one start() fetches the rows or the CSV, builds the
 * deck if that is the format, hands the bytes to the save callback and ends in the done phase or
 * back on the form with an error line. The tests replace the save panel, and where needed the deck
 * writer, to stop or fail the flow at a chosen step. They then compare the flow's state as one
 * rendered line, along with the requests made and the file names asked for. The last tests cover
 * the CSV record check, the counted texts and the file name helper, which need no backend.
 */
#include "tarvelo/src/export/csv_records.h"
#include "tarvelo/src/export/export_flow.h"
#include "tarvelo/src/export/export_texts.h"
#include "tarvelo/src/export/tests/export_fixture.h"
#include "tarvelo_app_core/src/anki/tests/deck_package_reader.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <functional>

namespace tarvelo::exporting {
namespace {

using namespace testing;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;
using Answer = SavePanel::Answer;

const QString kFetchFailed =
    QStringLiteral("Couldn’t export right now — check your connection and try again.");
const QString kNothingToExport =
    QStringLiteral("There’s nothing to export yet — your Word Book has no words.");

// What the dialog would show, as one line.
QString render(const ExportFlow& flow) {
    // The saved name, format and reveal flag are added only in the done phase, while busy and
    // error show in either phase. A case can thus be one string: "form busy" also proves that no
    // error line is left.
    QString line =
        flow.phase() == ExportPhase::done ? QStringLiteral("done") : QStringLiteral("form");
    if (flow.busy())
        line += QStringLiteral(" busy");
    if (flow.error())
        line += QStringLiteral(" error: ") + *flow.error();
    if (flow.phase() == ExportPhase::done)
        line += QStringLiteral(" saved: ") + flow.savedName() +
                (flow.savedFormat() == ExportFormat::anki ? QStringLiteral(" (deck)")
                                                          : QStringLiteral(" (csv)")) +
                (flow.savedRevealed() ? QStringLiteral(" shown") : QString());
    return line;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ExportFlowTest : public ExportTest {};

// The seed is loaded in the base constructor, so an account without words needs a fixture of its
// own.
class EmptyAccountExport : public ExportTest {
protected:
    EmptyAccountExport()
        : ExportTest(kNoWords) {}
};

// How one export ends, from the fetch to the save dialog.
TEST_F(ExportFlowTest, OneExportEndsOnceAsTheStepsAnswer) {
    // Each case is one way for an export to end. `asked` tells how far it got: an empty list means
    // the flow stopped before the save dialog, while a name beside the plain "form" means the user
    // was asked and cancelled. `revealed` comes last and has a default, so only the case without a
    // file manager spells it out.
    struct Case {
        const char* name;
        ExportFormat format;
        std::function<void(FakeBackend&)> arrange;
        Answer answer;
        // False leaves the save callback empty, as for a host that cannot save files.
        bool canSave;
        QString expected;
        QStringList asked;
        bool revealed = true;
    };
    // An HTTP error answer, as against the dropped connection below; both must end on the same
    // line for the user.
    const auto failExports = [](FakeBackend& backend) {
        backend.failRoute("GET", "/export", RouteFailure::answer(500));
    };
    const auto noBackend = [](FakeBackend& backend) {
        backend.failRoute("GET", "/export", RouteFailure::dropConnection());
    };
    const auto nothing = [](FakeBackend&) {};
    const Case cases[] = {
        {"deck saved",
         ExportFormat::anki,
         nothing,
         Answer::pick,
         true,
         "done saved: tarvelo.apkg (deck) shown",
         {"tarvelo.apkg"}},
        {"deck saved where no file manager opens",
         ExportFormat::anki,
         nothing,
         Answer::pick,
         true,
         "done saved: tarvelo.apkg (deck)",
         {"tarvelo.apkg"},
         false},
        {"csv saved",
         ExportFormat::csv,
         nothing,
         Answer::pick,
         true,
         "done saved: tarvelo-export.csv (csv) shown",
         {"tarvelo-export.csv"}},
        {"save dialog cancelled",
         ExportFormat::anki,
         nothing,
         Answer::cancel,
         true,
         "form",
         {"tarvelo.apkg"}},
        {"file not written",
         ExportFormat::csv,
         nothing,
         Answer::fail,
         true,
         "form error: Couldn’t save the file — please try again.",
         {"tarvelo-export.csv"}},
        {"nowhere to save",
         ExportFormat::csv,
         nothing,
         Answer::pick,
         false,
         "form error: Exporting to a file isn’t available here.",
         {}},
        {"backend refuses the rows",
         ExportFormat::anki,
         failExports,
         Answer::pick,
         true,
         "form error: " + kFetchFailed,
         {}},
        {"backend unreachable for the CSV",
         ExportFormat::csv,
         noBackend,
         Answer::pick,
         true,
         "form error: " + kFetchFailed,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one backend and one panel, so routes set to fail and names asked for by
        // the case before must go first.
        backend.clearFailures();
        c.arrange(backend);
        panel.answer = c.answer;
        panel.revealed = c.revealed;
        panel.asked.clear();
        // Each case gets fresh dependencies and a fresh flow, so no phase, error or format carries
        // over.
        ExportFlow::Dependencies in = dependencies();
        if (!c.canSave)
            in.saveFile = {};
        ExportFlow flow(std::move(in));
        flow.setFormat(c.format);
        // The task must finish normally in the failing cases too: an error is shown through the
        // flow's state and not thrown to the caller.
        ASSERT_TRUE(awaitTask(flow.start()));
        EXPECT_EQ(render(flow), c.expected);
        EXPECT_EQ(panel.asked, c.asked);
    }
}

TEST_F(EmptyAccountExport, NoRowsSaysSoAndWritesNothing) {
    // Both formats must notice an empty Word Book, although one receives JSON rows and the other
    // CSV text.
    for (const ExportFormat format : {ExportFormat::anki, ExportFormat::csv}) {
        SCOPED_TRACE(exportActionLabel(format).toStdString());
        ExportFlow flow(dependencies());
        flow.setFormat(format);
        ASSERT_TRUE(awaitTask(flow.start()));
        EXPECT_EQ(render(flow), "form error: " + kNothingToExport);
    }
    // Checked after both exports: neither got as far as asking for a place to save.
    EXPECT_TRUE(panel.asked.isEmpty());
    // The deck is built from rows fetched as JSON, the CSV comes ready from the backend. The "-"
    // is the fixture's mark for a parameter that was not sent, which is the case while attribution
    // is off.
    EXPECT_EQ(exportRequests(),
              (QStringList{"format=json attribution=-", "format=csv attribution=-"}));
}

TEST_F(ExportFlowTest, CsvIsSavedAsTheBackendSentItWithTheAttributionAsked) {
    ExportFlow flow(dependencies());
    flow.setFormat(ExportFormat::csv);
    flow.setAttribution(true);
    ASSERT_TRUE(awaitTask(flow.start()));

    EXPECT_EQ(render(flow), "done saved: tarvelo-export.csv (csv) shown");
    // With attribution on, the backend is asked to add the closing line, and that line is expected
    // in the saved bytes below.
    EXPECT_EQ(exportRequests(), QStringList{"format=csv attribution=true"});
    // UTF-8 without a byte-order mark, byte for byte.
    EXPECT_EQ(panel.saved(QStringLiteral("tarvelo-export.csv")),
              QByteArray("word,context,context_language,definition,target_language\r\n"
                         "owl,An owl hooted.,en,a night bird,en\r\n"
                         "caf\xc3\xa9,,,,fr\r\n"
                         "Exported from Tarvelo,,,,\r\n"));
}

TEST_F(ExportFlowTest, DeckHoldsEveryRowAndIsWrittenOffTheMainThread) {
    // Written on the writer's thread and read on the test's, hence atomic.
    std::atomic<QThread*> writer = nullptr;
    ExportFlow::Dependencies in = dependencies();
    // Notes the thread it is called on and then calls the real writer, so the saved package is
    // still a genuine deck.
    in.writeDeck = [&writer](const std::vector<api::ExportRow>& rows, bool attribution,
                             std::int64_t nowMs) {
        writer = QThread::currentThread();
        return ExportFlow::writeAnkiDeck(rows, attribution, nowMs);
    };
    ExportFlow flow(std::move(in));
    flow.setAttribution(true);
    ASSERT_TRUE(awaitTask(flow.start()));

    EXPECT_EQ(render(flow), "done saved: tarvelo.apkg (deck) shown");
    // Without this check the next one would also pass if the writer had never been called, since
    // null differs from the main thread as well.
    EXPECT_NE(writer.load(), nullptr);
    EXPECT_NE(writer.load(), QCoreApplication::instance()->thread());
    const auto members = app_core::testing::unzipPackage(panel.saved("tarvelo.apkg"));
    ASSERT_FALSE(members.empty());
    // The package's first member is opened as the collection database.
    const app_core::testing::Collection collection(members[0].bytes);
    // The tags are the target language, then "ctx-" with the context's language, then the fixed
    // tag. "owl" was saved with an English sentence and gets "en ctx-en"; "café" has no context
    // and gets only "fr". The spaces at both ends belong to the stored value.
    EXPECT_EQ(collection.rows("select sfld, tags from notes order by id"),
              (QStringList{"'owl'|' en ctx-en captured-with-tarvelo '",
                           "'café'|' fr captured-with-tarvelo '"}));
    // Two words give two cards, one for each note.
    EXPECT_EQ(collection.text("select count(*) from cards"), QStringLiteral("2"));
}

TEST_F(ExportFlowTest, DeckThatCannotBeWrittenShowsTheFailureAndKeepsTheChoices) {
    ExportFlow flow(dependencies());
    flow.setAttribution(true);
    {
        // Has to outlive the export awaited here, as the folder is put back at the end of this
        // block.
        const BlockedCacheFolder blocked;
        ASSERT_TRUE(awaitTask(flow.start()));
    }
    EXPECT_EQ(render(flow), "form error: Couldn’t build the Anki deck — please try again.");
    // The deck is built before a place is asked for, so a failed build never opens the save
    // dialog.
    EXPECT_TRUE(panel.asked.isEmpty());
    // A failure must not reset what the user picked, so that trying again exports the same thing.
    EXPECT_TRUE(flow.attribution());
    EXPECT_EQ(flow.format(), ExportFormat::anki);

    // The line stays through a change of format and goes when the next export starts.
    flow.setFormat(ExportFormat::csv);
    EXPECT_EQ(render(flow), "form error: Couldn’t build the Anki deck — please try again.");
    // The task is kept without being awaited: start() runs up to its first suspension at once, so
    // the old error must be gone and busy set by the time it returns.
    auto next = flow.start();
    EXPECT_EQ(render(flow), "form busy");
    ASSERT_TRUE(awaitTask(std::move(next)));
    EXPECT_EQ(render(flow), "done saved: tarvelo-export.csv (csv) shown");
}

// The exception is raised on the writer's thread and has to travel back to the flow, which turns
// it into the same line as a cache folder that cannot be written.
TEST_F(ExportFlowTest, WriterThatThrowsOnItsThreadFailsTheBuild) {
    ExportFlow::Dependencies in = dependencies();
    in.writeDeck = [](const std::vector<api::ExportRow>&, bool, std::int64_t) -> QByteArray {
        throw std::runtime_error("disk full");
    };
    ExportFlow flow(std::move(in));
    ASSERT_TRUE(awaitTask(flow.start()));
    EXPECT_EQ(render(flow), "form error: Couldn’t build the Anki deck — please try again.");
    EXPECT_TRUE(panel.asked.isEmpty());
}

TEST_F(ExportFlowTest, SecondExportWhileOneRunsIsIgnored) {
    // Slows the first export so that it is still running when the second one is started.
    backend.failRoute("GET", "/export", RouteFailure::slow(std::chrono::milliseconds(200)));
    ExportFlow flow(dependencies());
    auto first = flow.start();
    ASSERT_TRUE(flow.busy());
    // The ignored call must still return a task that completes. The single request and the single
    // name below show that it did no work.
    ASSERT_TRUE(awaitTask(flow.start()));
    ASSERT_TRUE(awaitTask(std::move(first)));
    EXPECT_EQ(render(flow), "done saved: tarvelo.apkg (deck) shown");
    EXPECT_EQ(exportRequests(), QStringList{"format=json attribution=-"});
    EXPECT_EQ(panel.asked, QStringList{"tarvelo.apkg"});
}

// Closing the dialog while an export runs drops whatever answers later: nothing is saved.
TEST_F(ExportFlowTest, ExportOfAClosedDialogSavesNothing) {
    struct Case {
        const char* name;
        // Its wait is what places the close: the CSV case returns once the backend has the
        // request, the deck case once the writer has begun.
        ExportFormat format;
        // Runs until the export has reached the step to close it in.
        std::function<void(ExportFlow&)> reach;
    };
    // A handshake with the writer's thread: the writer raises `writing` and then holds until the
    // test sets `release`.
    std::atomic<bool> writing = false;
    std::atomic<bool> release = false;
    const Case cases[] = {
        {"while fetching", ExportFormat::csv,
         [this](ExportFlow&) {
             waitUntil([this] { return !backend.requestsTo("GET", "/export").empty(); });
         }},
        {"while writing the deck", ExportFormat::anki,
         [&writing](ExportFlow&) { waitUntil([&writing] { return writing.load(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request left from an earlier case would end the wait for the fetch before this export
        // had sent its own.
        backend.clearRequests();
        backend.failRoute("GET", "/export", RouteFailure::slow(std::chrono::milliseconds(150)));
        writing = false;
        release = false;
        ExportFlow::Dependencies in = dependencies();
        // Holds the deck unfinished so that close() surely falls in the middle of the build,
        // however fast the machine is.
        in.writeDeck = [&writing, &release](const std::vector<api::ExportRow>& rows,
                                            bool attribution, std::int64_t nowMs) {
            writing = true;
            while (!release)
                QThread::msleep(5);
            return ExportFlow::writeAnkiDeck(rows, attribution, nowMs);
        };
        ExportFlow flow(std::move(in));
        flow.setFormat(c.format);
        int changes = 0;
        // Counts the change signals, to show later that a closed flow no longer reports anything.
        QObject::connect(&flow, &ExportFlow::changed, [&changes] { ++changes; });
        auto running = flow.start();
        c.reach(flow);
        // Close comes before the release: the writer must deliver its finished deck to a flow that
        // is already closed.
        flow.close();
        release = true;
        // Read after close(), so a signal sent by closing itself would not count against the late
        // answer.
        const int before = changes;
        // The task still has to run to its end after the close and must not hang.
        ASSERT_TRUE(awaitTask(std::move(running)));
        EXPECT_EQ(changes, before);
        EXPECT_TRUE(panel.asked.isEmpty());
        backend.clearFailures();
    }
}

TEST(CsvRecords, OnlyARecordAfterTheHeaderCounts) {
    struct Case {
        const char* name;
        QString text;
        bool hasData;
    };
    // A record is more than a line. The quoted header "word\nlist" spans two lines but is still
    // one record, so there is no data, while one quoted field over two lines after the header
    // counts as a row. Lines that are empty or hold only spaces do not count, and "\r\n", "\n" and
    // a lone "\r" each end a record.
    const Case cases[] = {
        {"empty", "", false},
        {"header only", "word,context\r\n", false},
        {"header without a line break", "word,context", false},
        {"blank lines after the header", "word,context\r\n\r\n  \n", false},
        {"quoted line break inside the header", "\"word\nlist\",context\r\n", false},
        {"one row", "word,context\r\nowl,An owl.\r\n", true},
        {"row without a final line break", "word,context\nowl,An owl.", true},
        {"row after old Mac line breaks", "word,context\rowl,\r", true},
        {"row that is one quoted multi-line field", "word\r\n\"An\r\nowl\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csvHasDataRecords(c.text), c.hasData);
    }
}

TEST(ExportTexts, CountsTakeTheSingularForOne) {
    struct Case {
        int count;
        QString lead;
        QString deckDone;
        QString csvDone;
        QString deckKind;
        QString csvKind;
    };
    // One and three stand for the two forms; the lead, the done texts and the file kinds all have
    // to switch together.
    const Case cases[] = {
        {1,
         "Export your 1 saved word or phrase to use elsewhere. Your saved data is never changed.",
         "1 card saved as an Anki deck — double-click it to import, or use File → Import in Anki. "
         "Revealed in the file manager.",
         "1 word and phrase saved as CSV — open it in a spreadsheet, or import it into Anki. "
         "Revealed in the file manager.",
         "1 card · Anki deck", "1 word and phrase · CSV"},
        {3,
         "Export your 3 saved words and phrases to use elsewhere. Your saved data is never "
         "changed.",
         "3 cards saved as an Anki deck — double-click it to import, or use File → Import in "
         "Anki. Revealed in the file manager.",
         "3 words and phrases saved as CSV — open it in a spreadsheet, or import it into Anki. "
         "Revealed in the file manager.",
         "3 cards · Anki deck", "3 words and phrases · CSV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(exportLead(c.count), c.lead);
        // With `revealed` false only the last sentence changes. The expected text is made by
        // cutting the 29 characters of "Revealed in the file manager." off the end, which keeps
        // the space before it, and adding the other sentence. Counting bytes with qstrlen works
        // because that sentence is plain ASCII.
        EXPECT_EQ(exportDoneText(ExportFormat::csv, c.count, false),
                  c.csvDone.chopped(int(qstrlen("Revealed in the file manager."))) +
                      QStringLiteral("The file manager couldn’t be opened — it’s in the folder "
                                     "you chose."))
            << "said only when the file manager opened";
        EXPECT_EQ(exportDoneText(ExportFormat::anki, c.count, true), c.deckDone);
        EXPECT_EQ(exportDoneText(ExportFormat::csv, c.count, true), c.csvDone);
        EXPECT_EQ(exportFileKind(ExportFormat::anki, c.count), c.deckKind);
        EXPECT_EQ(exportFileKind(ExportFormat::csv, c.count), c.csvKind);
    }
}

TEST(ExportFlowNames, BaseNameIsTheTextAfterTheLastSlash) {
    EXPECT_EQ(ExportFlow::baseName(QStringLiteral("/home/me/Decks/tarvelo.apkg")),
              QStringLiteral("tarvelo.apkg"));
    // A name without a slash comes back whole.
    EXPECT_EQ(ExportFlow::baseName(QStringLiteral("words.csv")), QStringLiteral("words.csv"));
    // Nothing follows the last slash, so the name is empty; QString treats null and empty as equal
    // here.
    EXPECT_EQ(ExportFlow::baseName(QStringLiteral("/home/me/")), QString());
}

} // namespace
} // namespace tarvelo::exporting
