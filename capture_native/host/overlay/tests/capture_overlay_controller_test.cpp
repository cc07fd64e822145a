/*
 * Drives the overlay controller through its public calls, with a recording view in place of the
 * window and a clock that the tests move by hand. What the controller asks of its owner lands as
 * text in `calls`, and what it tells the view lands in the view's log, so expectations can compare
 * the order of steps as well as their content. Save answers wait in `completions` until a test
 * gives them, and take effect through the Qt event loop, not through the clock. `take` and
 * `takeCalls` empty their records, so that what follows shows the later steps alone.
 */
#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/tests/manual_scheduler.h"
#include "capture_native/host/overlay/tests/recording_view.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>
#include <thread>

namespace tarvelo::host {
namespace {

using namespace std::chrono_literals;
using testing::describe;
using testing::ManualScheduler;
using testing::RecordingView;

// In the default sentence "pure" starts at 7 and the unit covers 12 to 23; the selection and
// highlight tests count on these offsets, so a change of wording means new numbers there.
OverlayCapture capture(QString unit = "serendipity",
                       QString context = "It was pure serendipity that we met.") {
    OverlayCapture c;
    c.unit = std::move(unit);
    c.context = std::move(context);
    c.source = "ocr";
    c.defaultTargetLanguage = "en";
    c.learningLanguage = "en";
    c.defaultExplanationLanguage = "en";
    return c;
}

// The origin is optional because it is what the expandable section shows; a test of that section
// has to ask for it.
OverlayExplanation explanation(QString meaning, bool withOrigin = false) {
    OverlayExplanation e;
    e.meaning = std::move(meaning);
    if (withOrigin)
        e.origin = OverlayOrigin{"From a fairy tale", {}};
    return e;
}

class OverlayControllerTest : public ::testing::Test {
protected:
    OverlayControllerTest() {
        auto scheduler = std::make_unique<ManualScheduler>();
        // Taken before the scheduler is moved into the controller, which owns it from then on. The
        // pointer is good for as long as the controller lives.
        clock = scheduler.get();
        controller = std::make_unique<CaptureOverlayController>(
            [this](CaptureOverlayController&) {
                auto made = std::make_unique<RecordingView>();
                // The controller owns the view too. This pointer is null until the controller
                // calls the factory, so tests touch `view` after showing something.
                view = made.get();
                return made;
            },
            std::move(scheduler), [this] { return shortcut; });
        controller->onDismiss = [this] { calls << "dismissed"; };
        controller->onRequestExplanation = [this](auto& unit, auto& target, auto& language) {
            calls << QString("explain %1 %2 %3").arg(unit, target, language);
        };
        controller->onRequestContextPreview = [this](auto& unit, auto& sentence, auto& target,
                                                     auto& language) {
            calls << QString("preview [%1] [%2] %3 %4").arg(unit, sentence, target, language);
        };
        controller->onSave = [this](const OverlaySaveRequest& request,
                                    CaptureOverlayController::SaveCompletion completion) {
            calls << QString("save %1|%2|%3|%4")
                         .arg(request.unit, request.context.value_or("<none>"),
                              request.targetLanguage, request.source);
            completions.push_back(std::move(completion));
        };
    }

    // Runs what showing scheduled and drops the view's log, so later lines come from the test's
    // own steps. `calls` is left alone.
    void showCard(const OverlayCapture& c = capture()) {
        controller->show(c);
        clock->runPending();
        view->take();
    }
    // The user types: the field changes, then the controller hears of it.
    void typeUnit(const QString& text) {
        view->unit = text;
        controller->unitTextDidChange();
    }
    void typeSentence(const QString& text) {
        view->sentence = text;
        controller->sentenceTextDidChange();
    }
    QStringList takeCalls() { return std::exchange(calls, {}); }

    ManualScheduler* clock = nullptr;
    RecordingView* view = nullptr;
    std::unique_ptr<CaptureOverlayController> controller;
    QString shortcut = "Alt+E";
    QStringList calls;
    std::vector<CaptureOverlayController::SaveCompletion> completions;
};

TEST_F(OverlayControllerTest, ShowTakesLanguagesAndSuggestionFromTheCapture) {
    struct Case {
        const char* name;
        QString target, explanation;
        std::optional<QString> suggested;
        QString expectedTarget, expectedExplanation, buildLine, slot;
    };
    // The explanation slot depends on the target: "de" is unsupported from the start, while "en"
    // and "en-GB" begin hidden. A suggestion is kept only when it is not empty and differs from
    // the target.
    const Case cases[] = {
        {"empty tags mean en", "", "", QString("fr"), "en", "en",
         "build serendipity target=en suggestion=fr saved=0", "hidden"},
        {"suggestion equal to target dropped", "de", "es", QString("de"), "de", "es",
         "build serendipity target=de suggestion=- saved=0", "langUnsupported"},
        {"empty suggestion dropped", "en-GB", "en", QString(""), "en-GB", "en",
         "build serendipity target=en-GB suggestion=- saved=0", "hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayCapture shown = capture();
        shown.defaultTargetLanguage = c.target;
        shown.defaultExplanationLanguage = c.explanation;
        shown.suggestedTargetLanguage = c.suggested;
        controller->show(shown);
        EXPECT_EQ(controller->targetLanguage(), c.expectedTarget);
        EXPECT_EQ(controller->selectedExplanationTag(), c.expectedExplanation);
        EXPECT_EQ(view->lines("build"), QStringList{c.buildLine});
        EXPECT_EQ(view->lines("explanation"), QStringList{"explanation " + c.slot + " expanded=0"});
        // A unit that came with the capture is selected whole, so typing replaces it.
        EXPECT_EQ(view->lines("present|focusUnit"),
                  (QStringList{"present", "focusUnit selectAll=1"}));
        view->take();
    }
}

// There is no text to select here, and the dictionary is off. With a captured unit, that unit
// counts as already asked for, as the retry test shows.
TEST_F(OverlayControllerTest, EmptyUnitIsFocusedWithoutSelectionAndNothingIsRemembered) {
    controller->show(capture(""));
    EXPECT_EQ(controller->lastRequestedExplanationUnit(), std::nullopt);
    EXPECT_EQ(view->lines("focusUnit|dictionary"),
              (QStringList{"dictionary 0", "focusUnit selectAll=0"}));
}

TEST_F(OverlayControllerTest, EditsAreDebouncedToOneRequestForTheLastUnit) {
    showCard();
    // Each edit restarts the 400 ms pause. The edits fall at 0, 300 and 600 ms, so the request is
    // due at 1000: nothing at 999, one request a millisecond later. Without the restart "s" would
    // be asked for at 400.
    typeUnit("s");
    clock->advance(300ms);
    typeUnit("se");
    clock->advance(300ms);
    typeUnit("sea");
    clock->advance(399ms);
    EXPECT_TRUE(calls.isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(takeCalls(), QStringList{"explain sea en en"});
    EXPECT_TRUE(view->log.contains("explanation loading expanded=0"));

    // Back to the unit just asked for within the pause: nothing new is asked.
    typeUnit("sean");
    typeUnit("sea");
    clock->advance(1s);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OverlayControllerTest, UnitsWithoutAnEnglishWordWithdrawTheExplanationAskedFor) {
    struct Case {
        const char* name;
        QString unit;
        QString slot;
        QString dictionary;
        QString target;
    };
    // The dictionary goes by whether there is text at all, so "…" keeps it although no explanation
    // can be asked for. Kana changes the target language as well, and the withdrawal then carries
    // "ja".
    const Case cases[] = {
        {"cleared", "", "hidden", "dictionary 0", "en"},
        {"punctuation only", "…", "hidden", "dictionary 1", "en"},
        {"kana forces Japanese", "ひらがな", "langUnsupported", "dictionary 1", "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh card for each case, so the target forced by one does not reach the next.
        showCard();
        typeUnit(c.unit);
        clock->advance(400ms);
        // The captured unit's explanation may still be on its way: asking for no unit makes
        // the UI module drop it.
        EXPECT_EQ(takeCalls(), QStringList{"explain  " + c.target + " en"});
        EXPECT_EQ(describe(controller->explanationState()), c.slot);
        EXPECT_EQ(view->lines("dictionary"), QStringList{c.dictionary});
        EXPECT_EQ(controller->targetLanguage(), c.target);
        EXPECT_EQ(controller->suggestedTargetTag(), std::nullopt);
        // Once: nothing is awaited any more.
        typeUnit(c.unit + " ");
        clock->advance(400ms);
        EXPECT_TRUE(takeCalls().isEmpty());
    }
}

TEST_F(OverlayControllerTest, ConfidentSpanLanguageIsOfferedOnTheButton) {
    OverlayCapture c = capture("bonjour", "");
    // A confidence of 0.65 is enough for an offer. The target itself stays "en"; "fr" appears just
    // as the suggestion.
    c.detectedSpanLanguage = "fr";
    c.detectedSpanLanguageConfidence = 0.65;
    showCard(c);
    typeUnit("bonjours");
    EXPECT_EQ(view->lines("targetButton"), QStringList{"targetButton en fr"});
    EXPECT_EQ(controller->suggestedTargetTag(), QString("fr"));
}

TEST_F(OverlayControllerTest, LanguageMenuListsAndPicksLanguages) {
    OverlayCapture c = capture();
    c.suggestedTargetLanguage = "ru";
    showCard(c);
    controller->showTargetMenu();
    // The star marks the current target. The suggested "ru" is not among the fixed languages, so
    // it is added at the end with its own label.
    EXPECT_EQ(view->take(),
              QStringList{"menu *English|简体中文|Español|Deutsch|Italiano|Français|Português|"
                          "日本語|한국어|ru — detected"});

    // The current language: only the manual mark, the button hides.
    controller->languagePicked("en");
    EXPECT_TRUE(controller->targetManuallyChosen());
    EXPECT_EQ(view->take(), QStringList{"targetButton en -"});
    EXPECT_TRUE(takeCalls().isEmpty());

    // Both picks change the target, but only a supported one leads to a request: "de" shows the
    // unsupported state at once, and "en-GB" is asked for without the typing pause.
    controller->languagePicked("de");
    EXPECT_EQ(describe(controller->explanationState()), "langUnsupported");
    EXPECT_TRUE(takeCalls().isEmpty());
    controller->languagePicked("en-GB");
    EXPECT_EQ(takeCalls(), QStringList{"explain serendipity en-GB en"});
    EXPECT_EQ(describe(controller->explanationState()), "loading");

    // A manual choice survives typing.
    typeUnit("serendipitous");
    EXPECT_EQ(controller->targetLanguage(), "en-GB");
}

TEST_F(OverlayControllerTest, ChangedStatesAreAnnouncedAndRefittedOnce) {
    showCard();
    // Applying an equal state again renders it again but does not announce it. The refit is
    // scheduled, and the two requests for it end in a single resize when the clock runs.
    controller->applyExplanationState(explanation_slot::Failed{}, true);
    controller->applyExplanationState(explanation_slot::Failed{}, true);
    clock->runPending();
    EXPECT_EQ(view->take(),
              (QStringList{"explanation failed expanded=0",
                           "announce 0 Couldn’t load the meaning here — it’ll be in your Word "
                           "Book. Retry available.",
                           "explanation failed expanded=0", "resize 0"}));

    OverlayExplanation e = explanation("a happy accident");
    e.pos = QString("noun");
    controller->applyExplanationState(explanation_slot::Ready{e}, true);
    // A second state built from the same explanation counts as equal, so states are compared by
    // value here too.
    controller->applyExplanationState(explanation_slot::Ready{e}, true);
    clock->runPending();
    EXPECT_EQ(view->lines("announce|resize"),
              (QStringList{"announce 0 Meaning. noun \u00B7 a happy accident", "resize 0"}));

    // No backend at all is said in its own words.
    view->take();
    controller->applyExplanationState(
        explanation_slot::Failed{QStringLiteral("Tarvelo’s backend couldn’t start: port taken")},
        true);
    clock->runPending();
    EXPECT_EQ(view->lines("announce"),
              (QStringList{"announce 0 Tarvelo’s backend couldn’t start: port taken Retry "
                           "available."}));
}

TEST_F(OverlayControllerTest, OriginSectionTogglesOnlyWhenReady) {
    showCard();
    // No explanation is ready yet, so the tap changes nothing.
    controller->toggleSensesTapped();
    EXPECT_FALSE(controller->sensesExpanded());

    controller->applyExplanationState(explanation_slot::Ready{explanation("x", true)}, true);
    clock->runPending();
    view->take();
    controller->toggleSensesTapped();
    clock->runPending();
    // Expanding fades the origin in after rendering; collapsing has no fade. Both refit with
    // animation, unlike a change of state.
    EXPECT_EQ(view->take(),
              (QStringList{"explanation ready x expanded=1", "fadeInOrigin", "resize 1"}));
    controller->toggleSensesTapped();
    clock->runPending();
    EXPECT_EQ(view->take(), (QStringList{"explanation ready x expanded=0", "resize 1"}));

    // Expanded again, then replaced by a loading state, which folds the section without another
    // tap.
    controller->toggleSensesTapped();
    controller->applyExplanationState(explanation_slot::Loading{}, true);
    EXPECT_FALSE(controller->sensesExpanded());
}

TEST_F(OverlayControllerTest, RetryAsksForTheUnitInTheField) {
    showCard();
    controller->applyExplanationState(explanation_slot::Failed{}, true);
    // Set without reporting an edit, so the retry has to read the field itself. It sends the
    // trimmed text, and the remembered unit stays the captured one.
    view->unit = "  luck ";
    controller->retryExplanation();
    EXPECT_EQ(takeCalls(), QStringList{"explain luck en en"});
    EXPECT_EQ(describe(controller->explanationState()), "loading");
    EXPECT_EQ(controller->lastRequestedExplanationUnit(), QString("serendipity"));

    // Two retries that ask for nothing: first the unit is blank, then there is a word but the
    // target "de" has no explanations.
    view->unit = " ";
    controller->applyExplanationState(explanation_slot::Failed{}, true);
    controller->retryExplanation();
    controller->languagePicked("de");
    view->unit = "Glück";
    controller->retryExplanation();
    EXPECT_TRUE(takeCalls().isEmpty());
}

TEST_F(OverlayControllerTest, InSentencePreviewIsTiedToTheUnitItWasAskedFor) {
    showCard(capture("  luck ", " A stroke of luck. "));
    controller->contextPreviewTapped();
    // The unit is trimmed for the request, while the sentence goes out with its spaces.
    EXPECT_EQ(takeCalls(), QStringList{"preview [luck] [ A stroke of luck. ] en en"});
    EXPECT_TRUE(view->lines("announce").isEmpty());
    EXPECT_EQ(view->lines("preview"), QStringList{"preview loading visible=1"});

    // Unlike the explanation slot, the preview announces each failure, even one equal to the last.
    controller->updateContextPreview(context_preview::Failed{});
    controller->updateContextPreview(context_preview::Failed{});
    EXPECT_EQ(view->lines("announce").size(), 2);
    view->take();

    controller->contextPreviewTapped();
    controller->updateContextPreview(context_preview::Ready{"Good fortune.", "chance"});
    EXPECT_EQ(
        view->lines("announce"),
        QStringList{"announce 0 In this sentence. Good fortune.. What it means here. chance"});

    // An edit that restores the same text still drops the preview.
    controller->contextPreviewTapped();
    typeUnit("luc");
    typeUnit("luck");
    view->take();
    // The late answer is not even rendered: the log stays empty and the state remains idle.
    controller->updateContextPreview(context_preview::Ready{"late", "late"});
    EXPECT_TRUE(view->take().isEmpty());
    EXPECT_EQ(describe(controller->contextPreview()), "idle");
}

TEST_F(OverlayControllerTest, SentenceEditsReturnThePreviewToItsOffer) {
    showCard();
    // A blank sentence leaves nothing to preview, so the line is hidden. The refit comes with the
    // edit itself, as the clock has not run since.
    typeSentence("   ");
    EXPECT_EQ(view->lines("preview"), QStringList{"preview idle visible=0"});
    EXPECT_EQ(view->lines("resize").size(), 1);
    typeSentence("We met by serendipity.");
    controller->contextPreviewTapped();
    controller->updateContextPreview(context_preview::Ready{"s", "w"});
    view->take();
    // The unit is found regardless of case: "We met by " is 10 units long and "Serendipity" 11,
    // hence 10+11. The ready preview belonged to the old wording and falls back to idle.
    typeSentence("We met by Serendipity!");
    EXPECT_EQ(view->lines("preview|highlight"),
              (QStringList{"highlight 10+11", "preview idle visible=1"}));
}

TEST_F(OverlayControllerTest, UnitMissingFromTheSentenceIsFlagged) {
    showCard();
    typeUnit("fortune");
    EXPECT_EQ(view->lines("notInSentence|highlight"),
              (QStringList{"highlight none", "notInSentence 1"}));
    view->take();
    // Without a word in the unit there is nothing to miss, so the flag is taken back.
    typeUnit("…");
    EXPECT_EQ(view->lines("notInSentence"), QStringList{"notInSentence 0"});
    view->take();
    // While an input method is composing, an edit of the sentence leaves the underline alone.
    view->composing = true;
    typeSentence("fortune");
    EXPECT_TRUE(view->lines("highlight").isEmpty());
}

TEST_F(OverlayControllerTest, SaveSendsOneRequestAndClosesAfterSuccess) {
    // The blank context goes out as no context at all.
    showCard(capture("luck", "  "));
    controller->languagePicked("de");
    takeCalls();
    controller->handleSave();
    // The second call falls into the saving state and sends nothing.
    controller->handleSave();
    EXPECT_EQ(takeCalls(), QStringList{"save luck|<none>|de|ocr"});
    ASSERT_EQ(completions.size(), 1u);

    // The number after "save" is the button state: 0 ready, 1 saving, 2 saved. Even an answer
    // given on the main thread is applied later, so the button still shows saving right after this
    // call.
    completions[0](true, std::nullopt);
    EXPECT_TRUE(view->lines("save").contains("save 1"));
    EXPECT_FALSE(view->lines("save").contains("save 2")); // applied on a later turn
    testing::drainEvents();
    EXPECT_TRUE(view->lines("save").contains("save 2"));
    // The card stays up for 700 ms after the save is applied: still there at 699, dismissed one
    // millisecond later.
    clock->advance(699ms);
    EXPECT_TRUE(calls.isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(takeCalls(), QStringList{"dismissed"});
}

TEST_F(OverlayControllerTest, WordlessUnitIsRefusedWithTheRequiredState) {
    showCard(capture("…"));
    controller->handleSave();
    EXPECT_TRUE(takeCalls().isEmpty());
    EXPECT_EQ(view->lines("required|announce|focusUnit"),
              (QStringList{"required 1 focused=0", "announce 1 Word or phrase required",
                           "focusUnit selectAll=0"}));
    view->take();
    // The alert border outranks the focus look, so gaining focus while it shows does not restyle
    // the box. The controller still remembers the focus, and typing a word lifts the alert with
    // `focused=1`.
    controller->unitFocusChanged(true);
    EXPECT_TRUE(view->lines("unitFocusLook").isEmpty());
    typeUnit("luck");
    EXPECT_EQ(view->lines("required"), QStringList{"required 0 focused=1"});
}

TEST_F(OverlayControllerTest, FailedSaveShowsTheHintAndAllowsAnotherTry) {
    struct Case {
        std::optional<QString> message;
        QString hint;
    };
    // Without a message the controller uses its own wording; a message that comes with the failure
    // is shown as it is.
    for (const Case& c : {Case{std::nullopt, "hint Couldn’t save — try again"},
                          Case{QString("writeFailed"), "hint writeFailed"}}) {
        SCOPED_TRACE(c.hint.toStdString());
        showCard();
        completions.clear();
        controller->handleSave();
        completions.at(0)(false, c.message);
        testing::drainEvents();
        // The button is ready again before the hint appears, which is what makes the second
        // `handleSave` below count.
        EXPECT_EQ(view->lines("hint|save"), (QStringList{"save 1", "save 0", c.hint}));
        controller->handleSave();
        EXPECT_EQ(completions.size(), 2u);
        // The next try saves: the hint goes with the failure it was about.
        view->take();
        completions.at(1)(true, std::nullopt);
        testing::drainEvents();
        EXPECT_EQ(view->lines("hint|save"), (QStringList{"save 2", "hint "}));
    }
}

TEST_F(OverlayControllerTest, LateSaveAnswersChangeNothing) {
    // Three ways in which the card that was being saved can go away before its answer arrives.
    for (const char* after : {"dismiss", "show", "nothingFound"}) {
        SCOPED_TRACE(after);
        showCard();
        completions.clear();
        controller->handleSave();
        if (QString(after) == "dismiss")
            controller->dismiss();
        else if (QString(after) == "show")
            controller->show(capture());
        else
            controller->showNothingFound();
        // Drops what the change of card itself logged. The full second after the answer is longer
        // than the 700 ms close delay, so a close started by the old answer would show up in the
        // log.
        view->take();
        completions.at(0)(true, std::nullopt);
        testing::drainEvents();
        clock->advance(1s);
        EXPECT_TRUE(view->take().isEmpty());
    }
}

TEST_F(OverlayControllerTest, NewCaptureWithinTheCloseDelayStaysOpen) {
    showCard();
    controller->handleSave();
    completions.at(0)(true, std::nullopt);
    testing::drainEvents();
    // The new card arrives while the close of the saved one is still pending and must call it off;
    // 2 s is well past the 700 ms.
    controller->show(capture("luck"));
    clock->advance(2s);
    // Filtered, because `calls` still holds the save request.
    EXPECT_EQ(calls.filter("dismissed").size(), 0);
}

TEST_F(OverlayControllerTest, SaveAnswerFromAnotherThreadIsAppliedOnTheMainThread) {
    showCard();
    controller->handleSave();
    std::thread worker([completion = completions.at(0)] { completion(false, QString("late")); });
    // Joined before waiting, so the answer has to outlive the thread that gave it.
    worker.join();
    ASSERT_TRUE(testing::waitUntil([&] { return view->log.contains("hint late"); }));
}

TEST_F(OverlayControllerTest, EveryDismissalIsReported) {
    showCard();
    controller->dismiss();
    // The panel is already hidden, yet the second call hides and reports again: the owner gets one
    // report for each call.
    controller->dismiss();
    EXPECT_EQ(takeCalls(), (QStringList{"dismissed", "dismissed"}));
    EXPECT_EQ(view->lines("hide").size(), 2);
}

TEST_F(OverlayControllerTest, NothingFoundNamesTheCurrentShortcutAndDropsTheOldCard) {
    showCard();
    controller->contextPreviewTapped();
    view->take();
    // Changed after the controller was built, which shows that the shortcut is looked up when the
    // card is made.
    shortcut = "Ctrl+Shift+K";
    controller->showNothingFound();
    const QString hint = "Select and copy a word or phrase, then press Ctrl+Shift+K again.";
    // The appearance comes first because it applies to the next build.
    EXPECT_EQ(view->take(), (QStringList{"appearance 0", "nothingFound " + hint,
                                         "announce 1 Nothing found. " + hint, "present"}));
    EXPECT_EQ(controller->current(), std::nullopt);

    // With no current capture, results and a save meant for the old card have nothing to act on
    // and leave the view untouched.
    controller->applyExplanationState(explanation_slot::Failed{}, true);
    controller->updateContextPreview(context_preview::Failed{});
    controller->handleSave();
    clock->runPending();
    EXPECT_TRUE(view->take().isEmpty());
}

TEST_F(OverlayControllerTest, SelectionPromotionMakesTheSelectionTheUnit) {
    showCard();
    // "pure serendipity" selected by word, starting inside "pure".
    controller->sentenceSelectionDidChange({9, 9}, true);
    ASSERT_TRUE(controller->promotionCandidate());
    EXPECT_EQ(controller->promotionCandidate()->promoted, "pure serendipity");
    EXPECT_EQ(view->take(), QStringList{"pill 9+9"});

    controller->promoteSelectionToUnit();
    EXPECT_EQ(view->unit, "pure serendipity");
    // The highlight follows the new unit, 16 units from 7. The explanation then waits out the same
    // 400 ms pause as a typed edit.
    EXPECT_EQ(view->lines("pill|focusUnit|highlight"),
              (QStringList{"highlight 7+16", "pill hidden", "focusUnit selectAll=1"}));
    EXPECT_FALSE(controller->promotionCandidate());
    clock->advance(400ms);
    EXPECT_EQ(takeCalls(), QStringList{"explain pure serendipity en en"});
}

TEST_F(OverlayControllerTest, PillIsWithdrawnByEditsAndFocusLoss) {
    showCard();
    // Units 12 to 17 are "seren", selected by character and so not widened. The edit moves the
    // text under that range, so the offer is withdrawn; in the new sentence the same letters start
    // at 7.
    controller->sentenceSelectionDidChange({12, 5}, false);
    typeSentence("It was serendipity.");
    EXPECT_FALSE(controller->promotionCandidate());
    controller->sentenceSelectionDidChange({7, 5}, false);
    view->take();
    controller->sentenceFocusChanged(false);
    EXPECT_EQ(view->take(), (QStringList{"pill hidden", "collapseSelection"}));
    EXPECT_FALSE(controller->promotionCandidate());
}

TEST_F(OverlayControllerTest, WordTypedAfterTheWithdrawalIsAskedFor) {
    showCard();
    typeUnit("");
    clock->advance(400ms);
    // The same word as the captured one. It is asked for again because the withdrawal also forgot
    // the last unit; otherwise the word would count as already requested.
    typeUnit("serendipity");
    clock->advance(400ms);
    EXPECT_EQ(takeCalls(), (QStringList{"explain  en en", "explain serendipity en en"}));
}

} // namespace
} // namespace tarvelo::host
