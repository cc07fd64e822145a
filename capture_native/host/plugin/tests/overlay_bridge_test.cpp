/*
 * Drives the overlay bridge through channel calls and checks the overlay's state, the lines a
 * recording view took down and the calls that reached the UI end. The uptime clock moves only when
 * a test adds to `uptime`, which makes the milliseconds in the lifecycle reports exact.
 * `takeUiCalls` and `view->take` empty their records, so a test calls them just before the step it
 * examines. `view` is null until the overlay is first built, so a test has to show something
 * before it reads it.
 */
#include "overlay_bridge_fixture.h"

#include <QJsonDocument>

using namespace tarvelo;
using namespace tarvelo::host;
using tarvelo::testing::drainEvents;

namespace {

class OverlayBridgeTest : public host::testing::OverlayBridgeFixture {
protected:
    // Shows "word" in a context that contains it. Only the target language varies, because it
    // decides whether explanations reach the card.
    void showWord(const QString& targetLanguage = QStringLiteral("en")) {
        callNil("showOverlay", QVariantMap{{"unit", "word"},
                                           {"context", "a word here"},
                                           {"targetLanguage", targetLanguage}});
    }
};

TEST_F(OverlayBridgeTest, ShowOverlayReadsItsMapWithDefaults) {
    struct Case {
        const char* name;
        QVariantMap arguments;
        OverlayCapture capture;
        platform::AppearanceMode appearance;
    };
    // The values are positional: unit, context, source, target, learning and explanation language,
    // already saved, suggested target language, detected span language and its confidence.
    const OverlayCapture defaults{"", "", "ocr", "en", "en", "en", false, {}, {}, 0};
    // The unit is trimmed, while the context keeps its outer spaces and line break. A value of the
    // wrong kind, such as 7 for `unit`, gives the default, but an empty `targetLanguage` is of the
    // right kind and stays "" instead of becoming "en".
    const Case cases[] = {
        {"empty map", {}, defaults, platform::AppearanceMode::System},
        {"everything",
         {{"unit", " \tword\n"},
          {"context", "  a word here\n"},
          {"source", "clipboard"},
          {"targetLanguage", "de"},
          {"learningLanguage", "es"},
          {"explanationLanguage", "fr"},
          {"alreadySaved", true},
          {"brightness", "dark"},
          {"suggestedTargetLanguage", "ja"},
          {"detectedSpanLanguage", "de"},
          {"detectedSpanLanguageConfidence", 0.75}},
         {"word", "  a word here\n", "clipboard", "de", "es", "fr", true, "ja", "de", 0.75},
         platform::AppearanceMode::Dark},
        {"wrong kinds read as absent, empty strings stay",
         {{"unit", 7},
          {"targetLanguage", ""},
          {"alreadySaved", "yes"},
          {"brightness", true},
          {"suggestedTargetLanguage", QVariantList()},
          {"detectedSpanLanguageConfidence", "high"}},
         {"", "", "ocr", "", "en", "en", false, {}, {}, 0},
         platform::AppearanceMode::System},
        {"light", {{"brightness", "light"}}, defaults, platform::AppearanceMode::Light},
        {"a previous override does not stay",
         {{"brightness", "Dark"}},
         defaults,
         platform::AppearanceMode::System},
    };
    // The cases share one overlay, so their order matters: "light" leaves an override behind, and
    // the last case shows that "Dark", unknown because of its capital, resets it to System.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callNil("showOverlay", c.arguments);
        ASSERT_NE(bridge->overlay(), nullptr);
        EXPECT_EQ(bridge->overlay()->current(), c.capture);
        EXPECT_EQ(bridge->overlay()->appearanceOverride(), c.appearance);
    }
    // Only a missing or wrongly typed argument is refused; an empty map is fine and gives the
    // defaults, as above.
    EXPECT_EQ(call("showOverlay").error(), badArgs("showOverlay requires a map"));
    EXPECT_EQ(call("showOverlay", QVariantList{1}).error(), badArgs("showOverlay requires a map"));
}

TEST_F(OverlayBridgeTest, PresentationHidesTheLoadingIndicatorAndReportsPresented) {
    showWord();
    EXPECT_EQ(takeUiCalls(), QStringList()) << "no capture started: nothing to time";

    callNil("triggerCapture");
    captureRun->loading().show(6.0);
    // Time counts from `triggerCapture`. The extra 999 ns do not show in the report, which holds
    // whole milliseconds.
    uptime += 250 * kMs + 999;
    callNil("showOverlay", QVariantMap{{"unit", "word"}, {"source", "clipboard"}});
    EXPECT_FALSE(captureRun->loading().isShown());
    EXPECT_EQ(
        takeUiCalls(),
        QStringList(
            R"(onCaptureLifecycle {"phase":"presented","selToPanelMs":250,"source":"clipboard"})"));
}

TEST_F(OverlayBridgeTest, AnAwaitedCaptureIsAbandonedOnceByDismissalOrANewCapture) {
    callNil("triggerCapture");
    uptime += 30 * kMs;
    showWord();
    takeUiCalls();
    // These five seconds pass with the card already up. The report still says 30, the time from
    // the trigger to the panel, not how long the card stayed.
    uptime += 5000 * kMs;
    bridge->overlay()->dismiss();
    // The first dismissal ends the awaited outcome, so this one must not add a second report.
    bridge->overlay()->dismiss();
    EXPECT_EQ(takeUiCalls(),
              QStringList(R"(onCaptureLifecycle {"phase":"abandoned","selToPanelMs":30})"));

    callNil("triggerCapture");
    uptime += 12 * kMs;
    showWord();
    takeUiCalls();
    // The card of the first capture is still up when the next one starts. The trigger and the
    // dismissal together give a single report, which carries the first capture's 12 ms.
    callNil("triggerCapture");
    bridge->overlay()->dismiss();
    EXPECT_EQ(takeUiCalls(),
              QStringList(R"(onCaptureLifecycle {"phase":"abandoned","selToPanelMs":12})"));
}

TEST_F(OverlayBridgeTest, NothingFoundReportsEmptyAndEndsTheAwaitedOutcome) {
    callNil("triggerCapture");
    uptime += 10 * kMs;
    callNil("showOverlay", QVariantMap{{"unit", "word"}, {"brightness", "dark"}});
    takeUiCalls();
    captureRun->loading().show(6.0);
    // The trigger is now 10 + 400.5 ms back, which is cut to 410. Showing a card in between did
    // not restart the count.
    uptime += 400 * kMs + 500'000;
    callNil("showNothingFound");
    EXPECT_EQ(takeUiCalls(),
              QStringList(R"(onCaptureLifecycle {"phase":"empty","selToPanelMs":410})"));
    EXPECT_EQ(
        view->lines("nothingFound"),
        QStringList("nothingFound Select and copy a word or phrase, then press Alt+E again."));
    EXPECT_TRUE(captureRun->loading().isShown()) << "left to its own timeout";
    // `showNothingFound` brings no brightness of its own, so the "dark" of the card before it
    // still holds.
    EXPECT_EQ(bridge->overlay()->appearanceOverride(), platform::AppearanceMode::Dark);

    // Had the "empty" report left the outcome open, the dismissal or the new trigger would now
    // report it as abandoned.
    bridge->overlay()->dismiss();
    callNil("triggerCapture");
    EXPECT_EQ(takeUiCalls(), QStringList());
}

// Both updates are well formed, so they are answered with nil and dropped. They must not build an
// overlay just to have somewhere to go.
TEST_F(OverlayBridgeTest, NothingReachesAnOverlayBeforeItExists) {
    callNil("updateExplanation", QVariantMap{{"phase", "loading"}});
    callNil("updateContextPreview", QVariantMap{{"phase", "failed"}});
    EXPECT_EQ(bridge->overlay(), nullptr);
}

TEST_F(OverlayBridgeTest, ExplanationPhasesReachAnEnglishCard) {
    struct Case {
        const char* name;
        QVariantMap arguments;
        QString shown;
    };
    // `ready` without a `meaning` is shown as failed and not refused; an error is kept for phases
    // that are unknown.
    const Case cases[] = {
        {"loading", {{"phase", "loading"}}, "explanation loading expanded=0"},
        {"failed", {{"phase", "failed"}}, "explanation failed expanded=0"},
        {"not a word", {{"phase", "not_a_word"}}, "explanation notAWord expanded=0"},
        {"ready without content", {{"phase", "ready"}}, "explanation failed expanded=0"},
        {"ready with a meaning",
         {{"phase", "ready"}, {"meaning", "a unit of language"}},
         "explanation ready a unit of language expanded=0"},
    };
    // The region does not matter: "en-GB" counts as English, so the card takes the explanations.
    showWord("en-GB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->take();
        callNil("updateExplanation", c.arguments);
        EXPECT_EQ(view->lines("explanation"), QStringList(c.shown));
    }
}

TEST_F(OverlayBridgeTest, ExplanationsForAnotherLanguageAreDropped) {
    showWord("de");
    view->take();
    callNil("updateExplanation", QVariantMap{{"phase", "loading"}});
    EXPECT_EQ(view->lines("explanation"), QStringList());

    showWord("en");
    // The answer is checked against the language the card has when it arrives, not the one it was
    // shown with. Dropping it is silent: `callNil` still expects success.
    bridge->overlay()->languagePicked("fr");
    view->take();
    callNil("updateExplanation", QVariantMap{{"phase", "ready"}, {"meaning", "late"}});
    EXPECT_EQ(view->lines("explanation"), QStringList()) << "switched before it arrived";
}

TEST_F(OverlayBridgeTest, BadExplanationArguments) {
    struct Case {
        const char* name;
        QVariant arguments;
        QString message;
    };
    // A missing phase and one that is not a string both read as empty, hence the '' in the
    // message. Phases are matched with their case, so "Ready" is unknown and is quoted back as
    // sent. No overlay exists here, so the arguments are checked even when there is no card to
    // update.
    const Case cases[] = {
        {"not a map", QVariant(), "updateExplanation requires a map"},
        {"no phase", QVariantMap{}, "unknown explanation phase ''"},
        {"phase of another kind", QVariantMap{{"phase", 3}}, "unknown explanation phase ''"},
        {"unknown phase", QVariantMap{{"phase", "Ready"}}, "unknown explanation phase 'Ready'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("updateExplanation", c.arguments).error(), badArgs(c.message));
    }
}

TEST_F(OverlayBridgeTest, RequestsFromTheCardGoToTheUiModule) {
    callNil(
        "showOverlay",
        QVariantMap{{"unit", "word"}, {"context", "a word here"}, {"explanationLanguage", "de"}});
    // Clears whatever showing the card has sent, so that only the two requests are compared.
    takeUiCalls();
    bridge->overlay()->retryExplanation();
    bridge->overlay()->contextPreviewTapped();
    // QJsonObject writes its keys sorted, so the expected text does not depend on the order in
    // which the map was filled. The target language is the default, as the call above gave none.
    EXPECT_EQ(
        takeUiCalls(),
        (QStringList{
            R"(onOverlayExplainRequest {"explanationLanguage":"de","targetLanguage":"en","unit":"word"})",
            R"(onOverlayContextPreviewRequest {"contextText":"a word here","explanationLanguage":"de","targetLanguage":"en","unit":"word"})"}));
}

TEST_F(OverlayBridgeTest, AContextPreviewReachesTheCardOnlyWhileItsUnitMatches) {
    showWord();
    bridge->overlay()->contextPreviewTapped();
    view->take();
    // A single space is not empty, so it passes as a sentence meaning. It is shown untrimmed,
    // which accounts for the three spaces in the expected line.
    callNil("updateContextPreview",
            QVariantMap{{"phase", "ready"}, {"sentenceMeaning", " "}, {"wordMeaning", "w"}});
    EXPECT_EQ(view->lines("preview"), QStringList("preview ready   visible=1"));

    // Acts as an edit by the user: the field changes first, then the overlay is told. The preview
    // was asked for "word", so an answer that comes once the field says "words" is dropped.
    view->unit = QStringLiteral("words");
    bridge->overlay()->unitTextDidChange();
    view->take();
    callNil("updateContextPreview", QVariantMap{{"phase", "failed"}});
    EXPECT_EQ(view->lines("preview"), QStringList());
}

TEST_F(OverlayBridgeTest, BadContextPreviewArguments) {
    struct Case {
        const char* name;
        QVariant arguments;
        QString message;
    };
    const QString readyNeeds = "context-preview ready requires sentenceMeaning + wordMeaning";
    // `ready` needs both meanings, and an empty one counts as missing. Unlike an explanation
    // without its meaning, which is shown as failed, this is refused with an error.
    const Case cases[] = {
        {"not a map", QStringLiteral("ready"), "updateContextPreview requires a map"},
        {"ready without a word meaning", QVariantMap{{"phase", "ready"}, {"sentenceMeaning", "s"}},
         readyNeeds},
        {"ready with an empty sentence meaning",
         QVariantMap{{"phase", "ready"}, {"sentenceMeaning", ""}, {"wordMeaning", "w"}},
         readyNeeds},
        {"no phase", QVariantMap{}, "unknown context-preview phase ''"},
        {"unknown phase", QVariantMap{{"phase", "done"}}, "unknown context-preview phase 'done'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("updateContextPreview", c.arguments).error(), badArgs(c.message));
    }
}

} // namespace
