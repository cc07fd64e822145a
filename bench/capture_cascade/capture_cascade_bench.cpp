// The capture cascade on a realistic snapshot: a 1280x800 window of two columns, 60 lines of
// prose with word runs and character boxes, and a visual span of three lines around the
// pointer. Each benchmark reports the median of its repetitions: time per snapshot.
// Recognition of such a window takes hundreds of milliseconds; the cascade must stay far
// below one millisecond.
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <QStringList>
#include <QVariantMap>
#include <benchmark/benchmark.h>

namespace {

using namespace tarvelo::capture_core;

constexpr int kLines = 60;
constexpr double kCharWidth = 0.0055;
constexpr double kLineHeight = 0.018;
constexpr double kLineStep = 0.026;

QVariantMap rect(double x, double y, double w, double h) {
    return {{QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("width"), w},
            {QStringLiteral("height"), h}};
}

QString proseLine(int index) {
    static const QStringList words = {
        QStringLiteral("The"),       QStringLiteral("committee"),    QStringLiteral("agreed"),
        QStringLiteral("that"),      QStringLiteral("the"),          QStringLiteral("results,"),
        QStringLiteral("though"),    QStringLiteral("preliminary,"), QStringLiteral("were"),
        QStringLiteral("promising"), QStringLiteral("enough."),      QStringLiteral("Dr."),
        QStringLiteral("Smith"),     QStringLiteral("noted"),        QStringLiteral("a"),
        QStringLiteral("3.5%"),      QStringLiteral("rise"),         QStringLiteral("in"),
        QStringLiteral("e.g."),      QStringLiteral("yield"),        QStringLiteral("per"),
        QStringLiteral("hectare;"),  QStringLiteral("others"),       QStringLiteral("disagreed!")};
    QStringList line;
    int length = 0;
    for (int k = index * 7; length < 48; ++k) {
        const QString& word = words[k % words.size()];
        line.append(word);
        length += int(word.size()) + 1;
    }
    return line.join(QLatin1Char(' '));
}

QVariantMap lineMap(const QString& text, double x, double y) {
    QVariantList runs;
    QVariantList charBoxes;
    // Spaces get a box too, so that a box's index equals its character's index in the text. The
    // factor 0.9 leaves a small gap between neighbours.
    for (qsizetype i = 0; i < text.size(); ++i)
        charBoxes.append(rect(x + i * kCharWidth, y, kCharWidth * 0.9, kLineHeight));
    // Splits the text at spaces into one run per word, with an exclusive end: in "The committee"
    // the runs are 0 to 3 and 4 to 13. The box follows from the same offsets, so it lines up with
    // the character boxes.
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end] != u' ')
            ++end;
        runs.append(QVariantMap{
            {QStringLiteral("lineIndex"), 0},
            {QStringLiteral("range"), QVariantMap{{QStringLiteral("start"), qint64(i)},
                                                  {QStringLiteral("end"), qint64(end)}}},
            {QStringLiteral("text"), text.sliced(i, end - i)},
            {QStringLiteral("box"),
             rect(x + i * kCharWidth, y, (end - i) * kCharWidth, kLineHeight)}});
        i = end;
    }
    return {{QStringLiteral("text"), text},
            {QStringLiteral("box"), rect(x, y, text.size() * kCharWidth, kLineHeight)},
            {QStringLiteral("confidence"), 0.93},
            {QStringLiteral("charBoxes"), charBoxes},
            {QStringLiteral("wordRuns"), runs}};
}

// Two columns of 30 lines, sent in the recogniser's order (not reading order). The pointer
// is on a word of line 40, in the middle of the right column.
QVariantMap snapshotMap(bool withSpan, bool withSelection) {
    QVariantList lines;
    QStringList texts;
    for (int i = 0; i < kLines; ++i) {
        const bool right = i >= kLines / 2;
        // Rows restart at 0 for the right column, and y falls as rows go down the page, from 0.92
        // in row 0 to 0.166 in row 29.
        const int row = i % (kLines / 2);
        const double x = right ? 0.52 : 0.04;
        const double y = 0.92 - row * kLineStep;
        texts.append(proseLine(i));
        lines.append(lineMap(texts.last(), x, y));
    }
    const int pointerLine = 40;
    const double pointerY = 0.92 - (pointerLine % 30) * kLineStep + kLineHeight / 2;
    const double pointerX = 0.52 + 15.5 * kCharWidth;
    QVariantMap map{{QStringLiteral("lines"), lines},
                    {QStringLiteral("cursor"),
                     QVariantMap{{QStringLiteral("x"), pointerX}, {QStringLiteral("y"), pointerY}}},
                    {QStringLiteral("screenName"), QStringLiteral("Built-in Display")},
                    {QStringLiteral("recognitionLanguages"), QVariantList{QStringLiteral("en-US")}},
                    {QStringLiteral("screenRecordingEnabled"), true},
                    {QStringLiteral("clipboard"),
                     QVariantMap{{QStringLiteral("text"), QStringLiteral("older copy")},
                                 {QStringLiteral("fresh"), false}}}};
    if (withSpan) {
        QVariantList segments;
        QStringList spanTexts;
        for (int k = pointerLine - 1; k <= pointerLine + 1; ++k) {
            const double y = 0.92 - (k % 30) * kLineStep;
            segments.append(QVariantMap{
                {QStringLiteral("lineIndex"), k},
                {QStringLiteral("runIndex"), 0},
                {QStringLiteral("range"), QVariantMap{{QStringLiteral("start"), 0},
                                                      {QStringLiteral("end"), texts[k].size()}}},
                {QStringLiteral("text"), texts[k]},
                {QStringLiteral("box"), rect(0.52, y, texts[k].size() * kCharWidth, kLineHeight)},
                {QStringLiteral("fontSize"),
                 QVariantMap{{QStringLiteral("px"), 15.0}, {QStringLiteral("pt"), 7.5}}}});
            spanTexts.append(texts[k]);
        }
        // The anchor's offset 15 names the character whose middle pointerX marks, so the two have
        // to be changed together.
        map.insert(QStringLiteral("cursorVisualSpan"),
                   QVariantMap{{QStringLiteral("text"), spanTexts.join(QLatin1Char(' '))},
                               {QStringLiteral("lineIndices"),
                                QVariantList{pointerLine - 1, pointerLine, pointerLine + 1}},
                               {QStringLiteral("anchor"),
                                QVariantMap{{QStringLiteral("lineIndex"), pointerLine},
                                            {QStringLiteral("runIndex"), 0},
                                            {QStringLiteral("utf16Offset"), 15}}},
                               {QStringLiteral("segments"), segments},
                               {QStringLiteral("detectedLanguage"), QStringLiteral("en")},
                               {QStringLiteral("detectedLanguageConfidence"), 0.97}});
    }
    // The rectangle runs from character 12.5 to 20.5 of the pointer's line: all of "yield" and the
    // beginning of "per". It is slightly taller than the line and centred on it.
    if (withSelection)
        map.insert(QStringLiteral("selectionRect"),
                   rect(pointerX - 3 * kCharWidth, pointerY - 0.01, 8 * kCharWidth, 0.02));
    return map;
}

void resolveSnapshot(benchmark::State& state, bool withSpan, bool withSelection) {
    // Parsing happens before the timed loop, so the figure covers resolve() alone.
    const OcrSnapshot snapshot = OcrSnapshot::fromMap(snapshotMap(withSpan, withSelection));
    const CaptureCascade cascade;
    for (auto _ : state) {
        CaptureResult result = cascade.resolve(snapshot);
        benchmark::DoNotOptimize(result);
    }
    // Resolved once more outside the timing to label the result with the word found and its
    // source. The label shows which path of the cascade was measured, and "(no word)" reveals a
    // snapshot that no longer yields one.
    const CaptureResult result = cascade.resolve(snapshot);
    state.SetLabel(result.word.value_or(QStringLiteral("(no word)")).toStdString() + " / " +
                   captureContextSourceName(result.source).toStdString());
}

void BM_VisualSpan(benchmark::State& state) {
    resolveSnapshot(state, true, false);
}
// With neither span nor selection, the cascade has the recognised lines and the cursor to work
// from.
void BM_Paragraph(benchmark::State& state) {
    resolveSnapshot(state, false, false);
}
// The visual span stays in the snapshot beside the selection, so both are on offer to the cascade.
void BM_Selection(benchmark::State& state) {
    resolveSnapshot(state, true, true);
}

// What the plug-in client does per event: parse the map, then resolve.
void BM_ParseAndResolve(benchmark::State& state) {
    // The same snapshot as BM_VisualSpan, with fromMap inside the loop; the difference between the
    // two figures is roughly the cost of parsing. Building the map itself is not timed.
    const QVariantMap map = snapshotMap(true, false);
    const CaptureCascade cascade;
    for (auto _ : state) {
        CaptureResult result = cascade.resolve(OcrSnapshot::fromMap(map));
        benchmark::DoNotOptimize(result);
    }
}

} // namespace

// Nine repetitions give the median something to work on, and only the aggregates are printed, not
// the single repetitions.
BENCHMARK(BM_VisualSpan)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Paragraph)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Selection)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAndResolve)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
