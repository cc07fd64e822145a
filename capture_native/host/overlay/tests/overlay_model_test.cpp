/*
 * Checks the values and calculations behind the card without creating a widget: equality and
 * headline of explanations, language choice, the word promoted from a selection, and the
 * rectangles of panel, pill and sentence box. Most rules are tables of inputs and expected
 * results, with the row's name traced so that a failure identifies its case. Boundary values sit
 * next to each other in the tables, so moving a limit in the code breaks a specific row.
 */
#include "capture_native/host/overlay/capture_languages.h"
#include "capture_native/host/overlay/overlay_explanation.h"
#include "capture_native/host/overlay/overlay_geometry.h"
#include "capture_native/host/overlay/selection_promotion.h"

#include <gtest/gtest.h>

namespace tarvelo::host {
namespace {

// Builds a new value on each call, so a test can alter one member and compare it with an untouched
// sample. The two senses and the two chips differ from each other, which is what makes a swap
// detectable.
OverlayExplanation sample() {
    return {QString("noun"),
            "a word",
            "",
            std::nullopt,
            {{"", "", {{QString("noun"), "a word"}, {QString("verb"), "to say"}}}},
            {"noun", "verb"}};
}

TEST(OverlayExplanationTest, EqualityIsMemberByMemberAndOrderMatters) {
    using namespace explanation_slot;
    EXPECT_EQ(ExplanationSlotState(Hidden{}), ExplanationSlotState(Hidden{}));
    EXPECT_NE(ExplanationSlotState(Loading{}), ExplanationSlotState(Failed{}));
    EXPECT_EQ(ExplanationSlotState(Ready{sample()}), ExplanationSlotState(Ready{sample()}));

    OverlayExplanation chips = sample();
    chips.posChips = {"verb", "noun"};
    EXPECT_NE(chips, sample());
    OverlayExplanation senses = sample();
    std::swap(senses.readings[0].senses[0], senses.readings[0].senses[1]);
    EXPECT_NE(senses, sample());
    OverlayExplanation absentPos = sample();
    absentPos.pos.reset();
    // An absent part of speech and a present but empty one are different values, because an empty
    // optional never equals one that holds a string.
    OverlayExplanation emptyPos = sample();
    emptyPos.pos = QString();
    EXPECT_NE(absentPos, emptyPos);

    // The state itself counts, not just its text: a ready preview with two empty strings is still
    // not idle.
    EXPECT_NE(ContextPreviewSlot(context_preview::Ready{"", ""}),
              ContextPreviewSlot(context_preview::Idle{}));
    EXPECT_EQ(ContextPreviewSlot(context_preview::Ready{"a", "b"}),
              ContextPreviewSlot(context_preview::Ready{"a", "b"}));
}

TEST(OverlayExplanationTest, HeadlinePrefersSummaryThenPartOfSpeech) {
    OverlayExplanation e = sample();
    EXPECT_EQ(e.headline(), QString("noun \u00B7 a word"));
    // Empty and absent give the same headline, although they compare unequal as values. In both
    // cases the separator dot goes too.
    e.pos = QString();
    EXPECT_EQ(e.headline(), "a word");
    e.pos.reset();
    EXPECT_EQ(e.headline(), "a word");
    e.pos = QString("noun");
    e.summary = "A summary.";
    EXPECT_EQ(e.headline(), "A summary.");
}

TEST(OverlayExplanationTest, OriginHasContentOnlyWithCoreOrAStepText) {
    EXPECT_FALSE((OverlayOrigin{"", {{"", ""}}}).hasContent());
    EXPECT_TRUE((OverlayOrigin{"", {{"Old English", ""}}}).hasContent());
    // A lone space counts as content, so the text is tested for emptiness without trimming.
    EXPECT_TRUE((OverlayOrigin{" ", {}}).hasContent());
}

TEST(CaptureLanguagesTest, RulesOfTagsAndWordContent) {
    EXPECT_EQ(languageDisplayName("fr"), "Français");
    // The name lookup is case-sensitive and hands an unmatched tag back unchanged, whereas
    // usesWordSpaces accepts capitals and a script subtag.
    EXPECT_EQ(languageDisplayName("FR"), "FR");
    EXPECT_FALSE(usesWordSpaces("zh-Hans"));
    EXPECT_FALSE(usesWordSpaces("JA"));
    EXPECT_TRUE(usesWordSpaces("kok"));
    EXPECT_TRUE(hasWordContent("42"));
    EXPECT_FALSE(hasWordContent("… !"));
}

TEST(CaptureLanguagesTest, ChoiceAndSuggestion) {
    struct Case {
        const char* name;
        LanguageInputs in;
        QString target;
        std::optional<QString> suggestion;
        bool manual;
    };
    // Kana overrides even a manual choice: the flag goes in true and comes out false, with no
    // suggestion despite fr at 0.9. The confidence bound is inclusive, as 0.65 is offered and
    // 0.6499 is not. A suggestion never changes the target by itself: "bonjour" stays en while fr
    // is offered, and a manual de is kept alongside the same offer.
    const Case cases[] = {
        {"kana forces ja", {"ひらがな", "en", "en", true, QString("fr"), 0.9}, "ja", {}, false},
        {"confident span offered",
         {"bonjour", "en", "en", false, QString("fr"), 0.65},
         "en",
         QString("fr"),
         false},
        {"below confidence",
         {"bonjour", "en", "en", false, QString("fr"), 0.6499},
         "en",
         {},
         false},
        {"unsupported span", {"privet", "en", "en", false, QString("ru"), 0.9}, "en", {}, false},
        {"script does not fit", {"привет", "en", "en", false, QString("fr"), 0.9}, "en", {}, false},
        {"span equals target", {"hello", "en", "en", false, QString("en"), 0.9}, "en", {}, false},
        {"manual choice kept",
         {"hallo", "en", "de", true, QString("fr"), 0.9},
         "de",
         QString("fr"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageChoice choice = chooseCaptureLanguage(c.in);
        EXPECT_EQ(choice.target, c.target);
        EXPECT_EQ(choice.suggestion, c.suggestion);
        EXPECT_EQ(choice.manuallyChosen, c.manual);
    }
}

TEST(SelectionPromotionTest, TrimsAndWidensByLanguageAndGranularity) {
    struct Case {
        const char* name;
        QString sentence;
        TextRange range;
        QString language;
        bool byWord;
        std::optional<QString> promoted;
    };
    // Ranges are start and length. The opening quote is at index 8, the word covers 9 to 19, and
    // the comma and closing quote are at 20 and 21. So 8,14 takes in the quotes, 9,5 is "seren"
    // and 14,6 is "dipity". The sentence has 29 characters, so 25,10 runs past its end and yields
    // nothing instead of being cut short.
    const QString s = QStringLiteral("He said “serendipity,” twice.");
    const QString jp = QStringLiteral("日本語の勉強");
    const Case cases[] = {
        {"quotes and comma trimmed", s, {8, 14}, "en", true, QString("serendipity")},
        {"end widened to the word", s, {9, 5}, "en", true, QString("serendipity")},
        {"start widened to the word", s, {14, 6}, "en", true, QString("serendipity")},
        {"drag selection kept as is", s, {9, 5}, "en", false, QString("seren")},
        {"japanese kept as is", jp, {0, 2}, "ja", true, QString("日本")},
        {"only punctuation", s, {20, 3}, "en", true, std::nullopt},
        {"empty range", s, {3, 0}, "en", true, std::nullopt},
        {"beyond the sentence", s, {25, 10}, "en", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto candidate = selectionCandidate(c.sentence, c.range, c.language, c.byWord);
        EXPECT_EQ(candidate ? std::optional(candidate->promoted) : std::nullopt, c.promoted);
    }
}

TEST(SelectionPromotionTest, SelectionEndingInsideACharacterIsNotWidened) {
    // The selection ends between "e" and its combining accent.
    const QString sentence = QStringLiteral("ab e\u0301cd");
    // The accent is a separate code unit at index 4, exactly where the selection ends. Widening by
    // word would otherwise pull in the accent and "cd"; the selected "e" is returned in both
    // modes.
    EXPECT_EQ(promotableSelection("e", sentence, {3, 1}, "en", true), QString("e"));
    EXPECT_EQ(promotableSelection("e", sentence, {3, 1}, "en", false), QString("e"));
}

TEST(OverlayGeometryTest, PanelPlacement) {
    const QRectF screen(0, 0, 1000, 800);
    struct Case {
        const char* name;
        double fitting;
        std::optional<QRectF> visible;
        QRectF frame;
    };
    // The card is 460 wide and centred, so left is 500 - 230 = 270. Its top is the screen's middle
    // less half the card's height, less 8% of the screen's height, here 64. At height 780 that
    // gives 400 - 390 - 64 = -54, which is held at 0. Without a screen the expected frame matches
    // a 1440 by 900 area.
    const Case cases[] = {
        {"short content gets the minimum", 100, screen, {270, 400 - 80 - 64, 460, 160}},
        {"taller than the screen fills it", 2000, screen, {270, 0, 460, 800}},
        {"secondary screen", 300, QRectF(1000, 100, 1000, 800), {1270, 500 - 150 - 64, 460, 300}},
        {"no screen", 200, std::nullopt, {490, 450 - 100 - 72, 460, 200}},
        {"raised card kept inside", 780, screen, {270, 0, 460, 780}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlayPanelFrame(c.fitting, c.visible), c.frame);
    }
}

TEST(OverlayGeometryTest, ResizeKeepsTheTopEdgeInsideTheScreen) {
    const QRectF screen(0, 0, 1000, 800);
    // The top stays at 200 and the card grows downwards, as 200 + 400 still fits in 800.
    EXPECT_EQ(resizedPanelFrame({270, 200, 460, 300}, 400, screen), QRectF(270, 200, 460, 400));
    // 600 + 300 would end at 900, so the top moves up by 100.
    EXPECT_EQ(resizedPanelFrame({270, 600, 460, 150}, 300, screen), QRectF(270, 500, 460, 300));
    EXPECT_EQ(resizedPanelFrame({270, 600, 460, 150}, 100, screen), QRectF(270, 600, 460, 160));
    EXPECT_EQ(resizedPanelFrame({270, 100, 460, 150}, 900, screen), QRectF(270, 0, 460, 800));
}

TEST(OverlayGeometryTest, PillStaysFourInsideTheCard) {
    const QRectF content(0, 0, 460, 300);
    const QSizeF pill(80, 20);
    // Centred under the selection with a gap of 4: left is 100 + 20 - 40 = 80, top is 50 + 18 + 4
    // = 72.
    EXPECT_EQ(pillFrame({100, 50, 40, 18}, pill, content), QRectF(80, 72, 80, 20));
    // Centring would give 405, but the right limit is 460 - 80 - 4 = 376.
    EXPECT_EQ(pillFrame({430, 50, 30, 18}, pill, content), QRectF(376, 72, 80, 20));
    EXPECT_EQ(pillFrame({100, 270, 40, 18}, pill, content), QRectF(80, 276, 80, 20));
    // The pill is larger than the card, so the far limits turn negative and the near margin of 4
    // has to win.
    EXPECT_EQ(pillFrame({0, 0, 10, 10}, pill, QRectF(0, 0, 50, 20)), QRectF(4, 4, 80, 20));
}

TEST(OverlayGeometryTest, SentenceBoxShowsTwoToThreeLines) {
    // Two lines of 18 plus 4 above and below make 44, the least height even for no text.
    EXPECT_EQ(fittedContextHeight(0, 18, 4), 44);
    // 50.2 + 8 = 58.2 is rounded up, so the last line is not clipped. The cap is three lines, 54 +
    // 8 = 62.
    EXPECT_EQ(fittedContextHeight(50.2, 18, 4), 59);
    EXPECT_EQ(fittedContextHeight(90, 18, 4), 62);
}

} // namespace
} // namespace tarvelo::host
