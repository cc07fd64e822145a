/*
 * Checks how a sentence preview travels from request to backend to overlay, and when its handle
 * may be adopted afterwards by a capture being saved. The controller remembers one preview at
 * most: a ready answer that the host accepted. A blank request, a failure, a newer request or
 * dispose() leaves the old handle unavailable. Each test reads the updates from the host's
 * recorded calls and the memory through adoptableHandleFor().
 */
#include "tarvelo/src/capture_flow/overlay_context_preview_controller.h"
#include "tarvelo/src/capture_flow/tests/overlay_controllers_fixture.h"

#include <chrono>

using namespace std::chrono_literals;
using namespace tarvelo;
using fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;

namespace {

const QString kSentence = QStringLiteral("The cat sat on the mat.");
constexpr const char* kFailed = "updateContextPreview {phase:\"failed\"}";

// The meanings are put together by the fake backend from the request, so the line also shows which
// sentence and unit it was asked about. unit is the trimmed form.
QString readyFor(const QString& sentence, const QString& unit) {
    return QStringLiteral("updateContextPreview {phase:\"ready\",sentenceMeaning:\"In this "
                          "sentence: %1\",wordMeaning:\"%2 as used here\"}")
        .arg(sentence, unit);
}

class OverlayContextPreviewControllerTest : public tarvelo::testing::OverlayControllersTest {
protected:
    OverlayContextPreviewControllerTest()
        : controller(*api, repository->native()) {}

    void preview(const QString& contextText, const QString& unit) {
        ASSERT_TRUE(awaitTask(
            controller.previewFor(contextText, QStringLiteral("en"), QStringLiteral("en"), unit)));
    }
    QStringList sent() const { return callsTo(QStringLiteral("updateContextPreview")); }

    OverlayContextPreviewController controller;
};

} // namespace

TEST_F(OverlayContextPreviewControllerTest,
       ReadyPreviewIsSentAndItsHandleAdoptedForTheSameCapture) {
    preview(kSentence, QStringLiteral("  cat "));
    EXPECT_EQ(sent(), QStringList({readyFor(kSentence, QStringLiteral("cat"))}));
    const auto requests = backend.requestsTo("POST", "/explain/context/preview");
    ASSERT_EQ(requests.size(), 1u);
    const auto body = requests[0].json();
    EXPECT_EQ(body["context_text"], kSentence.toStdString());
    EXPECT_EQ(body["surface_unit"], "cat");

    const auto handle = controller.adoptableHandleFor(kSentence, QStringLiteral("cat"));
    ASSERT_TRUE(handle.has_value());
    EXPECT_TRUE(handle->startsWith(QStringLiteral("preview")));
    // The unit is trimmed on look-up as it is on request, so " cat" finds the handle stored for "
    // cat ".
    EXPECT_EQ(controller.adoptableHandleFor(kSentence, QStringLiteral(" cat")), handle);
    struct Case {
        const char* name;
        QString contextText;
        QString unit;
    };
    // Unlike the unit, the context must match character for character: one leading space is enough
    // to lose the handle.
    const Case others[] = {
        {"other unit", kSentence, QStringLiteral("mat")},
        {"context with surrounding spaces", QLatin1Char(' ') + kSentence, QStringLiteral("cat")},
        {"context differing in one character", QStringLiteral("The cat sat on the hat."),
         QStringLiteral("cat")},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controller.adoptableHandleFor(c.contextText, c.unit), std::nullopt);
    }
}

TEST_F(OverlayContextPreviewControllerTest, BlankRequestSendsNothingAndForgetsTheLastPreview) {
    struct Case {
        const char* name;
        QString contextText;
        QString unit;
    };
    const Case cases[] = {
        {"empty unit", kSentence, QStringLiteral("  ")},
        {"context of spaces", QStringLiteral("   "), QStringLiteral("cat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview(kSentence, QStringLiteral("cat"));
        // Makes sure there is a handle to forget; without it the nullopt at the end of the pass
        // would prove nothing. The records are then cleared so that they show the blank request
        // alone.
        ASSERT_TRUE(controller.adoptableHandleFor(kSentence, QStringLiteral("cat")));
        host->calls.clear();
        backend.clearRequests();
        preview(c.contextText, c.unit);
        EXPECT_EQ(sent(), QStringList());
        EXPECT_TRUE(backend.requestsTo("POST", "/explain/context/preview").empty());
        EXPECT_EQ(controller.adoptableHandleFor(kSentence, QStringLiteral("cat")), std::nullopt);
    }
}

TEST_F(OverlayContextPreviewControllerTest, FailedPreviewLeavesNoHandleToAdopt) {
    struct Case {
        const char* name;
        RouteFailure failure;
    };
    const Case cases[] = {
        {"refused", RouteFailure::answer(500)},
        {"unreachable", RouteFailure::dropConnection()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failures below have no times() limit, so the previous case's would still be in force
        // and spoil the good preview that has to come first.
        backend.clearFailures();
        preview(kSentence, QStringLiteral("cat"));
        backend.failRoute("POST", "/explain/context/preview", c.failure);
        host->calls.clear();
        preview(kSentence, QStringLiteral("cat"));
        EXPECT_EQ(sent(), QStringList({kFailed}));
        EXPECT_EQ(controller.adoptableHandleFor(kSentence, QStringLiteral("cat")), std::nullopt);
    }
}

TEST_F(OverlayContextPreviewControllerTest, OnlyTheNewestRequestReachesTheOverlay) {
    struct Case {
        const char* name;
        RouteFailure firstAnswer;
    };
    const Case cases[] = {
        {"first succeeds late", RouteFailure::slow(400ms).times(1)},
        {"first fails late", RouteFailure::answer(500).after(400ms).times(1)},
    };
    const QString second = QStringLiteral("A dog barked.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        backend.clearRequests();
        backend.failRoute("POST", "/explain/context/preview", c.firstAnswer);
        host->calls.clear();
        auto first = controller.previewFor(kSentence, QStringLiteral("en"), QStringLiteral("en"),
                                           QStringLiteral("cat"));
        // The delayed answer is given once, to whichever request comes first. Waiting until the
        // backend has the first request makes sure that the second gets the prompt answer.
        ASSERT_TRUE(tarvelo::testing::waitUntil(
            [&] { return backend.requestsTo("POST", "/explain/context/preview").size() == 1; }));
        preview(second, QStringLiteral("dog"));
        // Run to its end so that the late result has had its chance to reach the overlay or
        // replace the remembered handle; neither a late success nor a late failure may do so.
        ASSERT_TRUE(awaitTask(std::move(first)));
        EXPECT_EQ(sent(), QStringList({readyFor(second, QStringLiteral("dog"))}));
        EXPECT_EQ(controller.adoptableHandleFor(kSentence, QStringLiteral("cat")), std::nullopt);
        EXPECT_TRUE(controller.adoptableHandleFor(second, QStringLiteral("dog")));
    }
}

TEST_F(OverlayContextPreviewControllerTest, FailedReadyUpdateIsReportedAndRemembersNothing) {
    int updates = 0;
    // The first update is the ready one and is refused; the second is the failed one that reports
    // it. The host records refused calls too, so both appear in sent(). The handle is kept only
    // after the ready update is accepted.
    host->answers[QStringLiteral("updateContextPreview")] = [&](const engine::MethodCall&,
                                                                const engine::MethodReply& reply) {
        if (++updates == 1)
            reply.error(QStringLiteral("overlayGone"), QStringLiteral("no overlay"));
        else
            reply.success();
    };
    preview(kSentence, QStringLiteral("cat"));
    EXPECT_EQ(sent(), QStringList({readyFor(kSentence, QStringLiteral("cat")), kFailed}));
    EXPECT_EQ(controller.adoptableHandleFor(kSentence, QStringLiteral("cat")), std::nullopt);
}

TEST_F(OverlayContextPreviewControllerTest, DisposedControllerSendsAndRemembersNothing) {
    backend.failRoute("POST", "/explain/context/preview", RouteFailure::slow(300ms));
    auto pending = controller.previewFor(kSentence, QStringLiteral("en"), QStringLiteral("en"),
                                         QStringLiteral("cat"));
    // Disposing once the backend has the request tests the answer's path: the pending task still
    // ends normally, but it sends no update, not even a failed one.
    ASSERT_TRUE(tarvelo::testing::waitUntil(
        [&] { return backend.requestsTo("POST", "/explain/context/preview").size() == 1; }));
    controller.dispose();
    ASSERT_TRUE(awaitTask(std::move(pending)));
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(controller.adoptableHandleFor(kSentence, QStringLiteral("cat")), std::nullopt);
}
