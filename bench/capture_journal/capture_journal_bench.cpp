// A journal of 100,000 saves of as many words: opening it (up to the first answer), a drain's read
// of the newest entries, and a save. Each should cost about the same as with a short journal. Then
// a drain of all of them from 0 through the channel into a new local store, as the app does at its
// first start: the longest stall of the main thread meanwhile (aim: under 50 ms) and the time until
// the first word is in the store.
#include "bench/capture_journal/drain_through_channel.h"
#include "capture_native/host/capture/journal/capture_journal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using tarvelo::host::CaptureJournal;

namespace {

constexpr int kEntries = 100000;

// One folder with a journal of kEntries lines, written once per run.
const QString& journalFolder() {
    static QTemporaryDir root;
    static const QString folder = [] {
        const QString path = root.filePath(QStringLiteral("Tarvelo"));
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/capture-journal.jsonl"));
        file.open(QIODevice::WriteOnly);
        for (int seq = 1; seq <= kEntries; ++seq) {
            file.write(
                QStringLiteral(
                    R"({"capturedAt":1700000000000,"clientRowId":"8C1F3F0E-3C1B-4B7E-9D7A-)"
                    R"(%1","contextLanguage":"en","contextText":"A sentence around the )"
                    R"(word number %1, long enough to be like a real one.","installId":)"
                    R"("5A0B6F4E-1D2C-4E3F-8A9B-0C1D2E3F4A5B","seq":%2,"source":"ocr",)"
                    R"("spanEnd":40,"spanStart":34,"surfaceUnit":"w%1","targetLanguage":"en"})"
                    "\n")
                    .arg(seq, 12, 10, QLatin1Char('0'))
                    .arg(seq)
                    .toUtf8());
        }
        return path;
    }();
    return folder;
}

void BM_OpenUntilFirstAnswer(benchmark::State& state) {
    for (auto _ : state) {
        CaptureJournal journal(journalFolder());
        benchmark::DoNotOptimize(journal.entriesAfter(kEntries));
    }
}
BENCHMARK(BM_OpenUntilFirstAnswer)->Unit(benchmark::kMillisecond);

// What the constructor costs the thread that builds the journal.
void BM_ConstructionOnTheCallingThread(benchmark::State& state) {
    for (auto _ : state) {
        auto journal = std::make_unique<CaptureJournal>(journalFolder());
        state.PauseTiming();
        journal.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructionOnTheCallingThread)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrainReadOfTheNewestEntries(benchmark::State& state) {
    CaptureJournal journal(journalFolder());
    journal.entriesAfter(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(journal.entriesAfter(kEntries - 2));
}
BENCHMARK(BM_DrainReadOfTheNewestEntries)->Unit(benchmark::kMicrosecond);

// One run: the journal is read once from 0 into an empty store.
void BM_DrainOfTheWholeJournalThroughTheChannel(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        state.ResumeTiming();
        const tarvelo::bench::DrainFigures figures =
            tarvelo::bench::drainThroughChannel(journalFolder(), data.path());
        state.SetIterationTime(figures.totalMs / 1000.0);
        state.counters["longest_main_thread_stall_ms"] = figures.longestStallMs;
        state.counters["first_word_ms"] = figures.firstWordMs;
        state.counters["words"] = double(figures.words);
        if (figures.words != kEntries) {
            const std::string why = "the drain left " + std::to_string(figures.words) +
                                    " words, not the journal's " + std::to_string(kEntries);
            state.SkipWithError(why.c_str());
        }
    }
}
BENCHMARK(BM_DrainOfTheWholeJournalThroughTheChannel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
