/*
 * Tests the CaptureNative facade against a FakeHost joined to it by an in-process messenger pair.
 * The fixture installs a MethodChannelCaptureNative as the shared platform instance, so a facade
 * made in a test reaches the host through engine channels. Calls to the host are compared as the
 * text lines the host recorded; snapshots travel the other way, from sendSnapshot() to the capture
 * stream's signals. Delivery is asynchronous, so the tests await a call or wait for a condition
 * before they compare.
 */
#include "capture_native/ui/capture_native.h"
#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/tests/fake_host.h"
#include "tarvelo_capture_core/tests/snapshot_maps.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_native;
using tarvelo::capture_core::CaptureContextSource;
using tarvelo::capture_core::CaptureResult;
using tarvelo::capture_core::OcrSnapshot;
using tarvelo::capture_core::testing::pointMap;
using tarvelo::capture_core::testing::wordLine;
using tarvelo::capture_native::testing::FakeHost;
using tarvelo::engine::InProcessMessenger;
using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

class CaptureNativeTest : public ::testing::Test {
protected:
    CaptureNativeTest() {
        std::tie(hostEnd, moduleEnd) = InProcessMessenger::createPair();
        host = std::make_shared<FakeHost>(*hostEnd);
        // The host is passed its own shared_ptr because it is also the handler of its snapshot
        // stream.
        host->openSnapshotStream(host);
        CaptureNativePlatform::setInstance(
            std::make_unique<MethodChannelCaptureNative>(*moduleEnd));
    }
    // This body runs before the members are destroyed, so the platform instance is replaced while
    // moduleEnd, which it was built on, still exists.
    ~CaptureNativeTest() override { CaptureNativePlatform::setInstance(nullptr); }

    std::unique_ptr<InProcessMessenger> hostEnd;
    std::unique_ptr<InProcessMessenger> moduleEnd;
    std::shared_ptr<FakeHost> host;
};

CaptureResult result(std::optional<QString> word, std::optional<QString> sentence, QString context,
                     CaptureContextSource source = CaptureContextSource::ocr) {
    CaptureResult r;
    r.word = std::move(word);
    r.sentence = std::move(sentence);
    r.context = std::move(context);
    r.source = source;
    return r;
}

// One line of text with the cursor at (0.155, 0.81), a point that the capture test expects to
// resolve to the word "quick".
QVariantMap snapshotWithPointerOnQuick() {
    return {{QStringLiteral("lines"),
             QVariantList{wordLine(QStringLiteral("The quick brown fox jumps."), 0.1, 0.8, 0.01)}},
            {QStringLiteral("cursor"), pointMap(0.155, 0.81)}};
}

} // namespace

// Checks which text showOverlayMessage() sends as context. A sentence goes before the wide
// context, a missing or empty one gives way to it, and one that is just the word again leaves the
// context empty: with "fox" and " fox " nothing is sent, so surrounding spaces do not count as a
// difference.
TEST_F(CaptureNativeTest, ShowOverlaySendsTheSentenceUnlessItOnlyRepeatsTheWord) {
    struct Case {
        const char* name;
        CaptureResult result;
        const char* context;
    };
    const Case cases[] = {
        {"sentence wins over context",
         result(QStringLiteral("fox"), QStringLiteral("The fox ran."),
                QStringLiteral("Wide. The fox ran.")),
         "The fox ran."},
        {"sentence repeating the word",
         result(QStringLiteral("fox"), QStringLiteral(" fox "), QStringLiteral("fox")), ""},
        {"empty word keeps its sentence",
         result(std::nullopt, QStringLiteral("A whole sentence."), QString()), "A whole sentence."},
        {"no sentence sends the context",
         result(QStringLiteral("fox"), std::nullopt, QStringLiteral("Wide context.")),
         "Wide context."},
        {"empty sentence sends the context",
         result(QStringLiteral("fox"), QString(""), QStringLiteral("Wide context.")),
         "Wide context."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showOverlayMessage(c.result, {}).context, QLatin1String(c.context));
    }
}

// The host's log prints a double with two decimals, so 0.00 and 1.00 show that the confidence
// crosses as a double, even when none was set or a whole 1 was assigned. An integer would print as
// 0 or 1.
TEST_F(CaptureNativeTest, ShowOverlayCarriesTheLanguagesAndAlwaysADoubleConfidence) {
    CaptureNative facade;
    protocol::ShowOverlayMessage presentation;
    presentation.alreadySaved = true;
    presentation.brightness = protocol::AppearanceMode::Dark;
    presentation.targetLanguage = QStringLiteral("en");
    presentation.learningLanguage = QStringLiteral("en");
    presentation.explanationLanguage = QStringLiteral("de");
    awaitTask(facade.showOverlay(
        result(QStringLiteral(" fox"), std::nullopt, QString(), CaptureContextSource::clipboard),
        presentation));
    // Set for the second call alone; the first line of the log shows that an unset language leaves
    // its key out of the map.
    presentation.suggestedTargetLanguage = QStringLiteral("fr");
    presentation.detectedSpanLanguage = QStringLiteral("fr");
    presentation.detectedSpanLanguageConfidence = 1;
    awaitTask(facade.showOverlay(
        result(QStringLiteral("chat"), QStringLiteral("Le chat dort."), QString()), presentation));
    EXPECT_EQ(
        host->calls.join(u'\n').toStdString(),
        "showOverlay "
        "{alreadySaved:true,brightness:\"dark\",context:\"\",detectedSpanLanguageConfidence:0.00,"
        "explanationLanguage:\"de\",learningLanguage:\"en\",source:\"clipboard\",targetLanguage:"
        "\"en\",unit:\" fox\"}\n"
        "showOverlay {alreadySaved:true,brightness:\"dark\",context:\"Le chat "
        "dort.\",detectedSpanLanguage:\"fr\","
        "detectedSpanLanguageConfidence:1.00,explanationLanguage:\"de\",learningLanguage:\"en\","
        "source:\"ocr\","
        "suggestedTargetLanguage:\"fr\",targetLanguage:\"en\",unit:\"chat\"}");
}

// Shows the difference between absent and empty: the missing meaning has no key in the log, while
// the empty evolution and readings are sent as [].
TEST_F(CaptureNativeTest, OverlayUpdatesSendOnlyWhatIsGiven) {
    CaptureNative facade;
    awaitTask(facade.updateOverlayExplanation(protocol::ExplanationPhase::Loading));
    awaitTask(facade.updateOverlayExplanation(
        protocol::ExplanationPhase::Ready,
        protocol::Explanation{
            .pos = QStringLiteral("noun"),
            .meaning = std::nullopt,
            .summary = QStringLiteral("A small animal."),
            .origin = protocol::ExplanationOrigin{QStringLiteral("Old English"), {}},
            .readings = {},
        }));
    awaitTask(facade.updateOverlayContextPreview(
        protocol::ContextPreviewPhase::Ready, QStringLiteral("It sleeps."), QStringLiteral("cat")));
    EXPECT_EQ(host->calls.join(u'\n').toStdString(),
              "updateExplanation {phase:\"loading\"}\n"
              "updateExplanation {origin:{core:\"Old English\",evolution:[]},phase:\"ready\","
              "pos:\"noun\",readings:[],summary:\"A small animal.\"}\n"
              "updateContextPreview {phase:\"ready\",sentenceMeaning:\"It "
              "sleeps.\",wordMeaning:\"cat\"}");
}

TEST_F(CaptureNativeTest, CapturesResolveEachSnapshotAndABadOneIsOneError) {
    CaptureNative facade;
    QStringList tapped;
    // The tap is called with a parsed snapshot and its result, so it records one line here: the
    // malformed event never becomes a snapshot.
    facade.setDebugTap([&](const OcrSnapshot& snapshot, const CaptureResult& r) {
        tapped << QStringLiteral("%1 lines -> %2")
                      .arg(snapshot.lines.size())
                      .arg(r.word.value_or(QString()));
    });
    QStringList seen;
    {
        auto captures = facade.captures();
        QObject::connect(captures.get(), &CaptureStream::capture, [&](const CaptureResult& r) {
            seen << QStringLiteral("capture %1 | %2")
                        .arg(r.word.value_or(QString()), r.sentence.value_or(QString()));
        });
        QObject::connect(captures.get(), &CaptureStream::failed,
                         [&](const QString&) { seen << QStringLiteral("failed"); });
        // sendSnapshot() drops its value while nobody listens, so the host must have its sink
        // before the first send.
        waitUntil([&] { return host->sink.has_value(); });
        // A list is no snapshot map; it has to give one failed() and leave the stream open for the
        // next event.
        host->sendSnapshot(QVariantList{1, 2});
        host->sendSnapshot(snapshotWithPointerOnQuick());
        waitUntil([&] { return seen.size() == 2; });
    }
    // Leaving the block destroyed the capture stream, and with it the last subscription; the
    // cancel still has to cross the messenger.
    waitUntil([&] { return host->streamLog.size() == 2; });
    EXPECT_EQ(seen.join(u'\n'),
              QStringLiteral("failed\ncapture quick | The quick brown fox jumps."));
    EXPECT_EQ(tapped.join(u'\n'), QStringLiteral("1 lines -> quick"));
    EXPECT_EQ(host->streamLog.join(u','), QStringLiteral("listen,cancel"));
}
