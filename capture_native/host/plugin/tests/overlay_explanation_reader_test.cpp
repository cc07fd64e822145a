/*
 * Feeds argument maps through the protocol's update parser and then readyExplanationState, and
 * checks the explanation that comes out. Small builders make senses and readings in the map shape
 * the parser accepts, so a test states just the fields it cares about. The cases settle which
 * reading supplies the headline, when the flat meaning stands in for the readings, and how blank
 * text is discarded.
 */
#include "capture_native/host/plugin/overlay_explanation_reader.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

// An invalid `pos` leaves the key out, while an empty string is stored as it is; the headline test
// uses both forms.
QVariantMap sense(const QVariant& pos, const QString& gloss) {
    QVariantMap map{{"gloss", gloss}};
    if (pos.isValid())
        map.insert("pos", pos);
    return map;
}

QVariantMap reading(const QString& us, const QVariantList& senses) {
    return {{"ipaUs", us}, {"ipaUk", us + "-uk"}, {"senses", senses}};
}

// The state of a "ready" update with `arguments`, read as the channel reads it.
ExplanationSlotState readyState(QVariantMap arguments) {
    arguments.insert("phase", "ready");
    return readyExplanationState(
        *tarvelo::capture_native::protocol::ExplanationUpdate::fromArguments(arguments)
             .explanation);
}

OverlayExplanation readyOf(const QVariantMap& arguments) {
    const ExplanationSlotState state = readyState(arguments);
    EXPECT_TRUE(std::holds_alternative<explanation_slot::Ready>(state));
    // EXPECT reports a state that is not Ready but lets the test go on, so an empty explanation is
    // returned instead of letting std::get throw.
    return std::holds_alternative<explanation_slot::Ready>(state)
               ? std::get<explanation_slot::Ready>(state).explanation
               : OverlayExplanation{};
}

TEST(OverlayExplanationReader, BlankSensesFallBackToTheMeaning) {
    const OverlayExplanation explanation =
        readyOf({{"readings", QVariantList{reading("/rʌn/", {sense("verb", "   ")})}},
                 {"meaning", "to move fast"},
                 {"pos", "verb"},
                 {"summary", " Fast. "}});
    EXPECT_EQ(explanation.meaning, "to move fast");
    EXPECT_EQ(explanation.pos, "verb");
    EXPECT_EQ(explanation.summary, " Fast. ") << "sent as is";
    // The only sense is three spaces, so its reading goes, "/rʌn/" included. One reading without
    // pronunciations replaces it, built from `pos` and `meaning`.
    EXPECT_EQ(explanation.readings,
              (QList<OverlayReading>{{"", "", {OverlaySense{"verb", "to move fast"}}}}));
    EXPECT_EQ(explanation.posChips, QStringList("verb"));

    // With no usable sense and an empty meaning there is nothing to fall back to, so the result is
    // Failed.
    EXPECT_TRUE(std::holds_alternative<explanation_slot::Failed>(readyState(
        {{"readings", QVariantList{reading("/x/", {sense({}, "")})}}, {"meaning", ""}})));
}

TEST(OverlayExplanationReader, TheFirstReadingWithSensesGivesTheHeadline) {
    const OverlayExplanation explanation = readyOf(
        {{"readings", QVariantList{reading("/a/", {sense("noun", " \n")}),
                                   reading("/b/", {sense({}, "a thing"), sense("Noun", "an object"),
                                                   sense("noun", "stuff"), sense("", "x"),
                                                   sense("verb", "do")})}},
         {"summary", "\n A thing. \n"},
         {"meaning", "ignored"}});
    // The headline comes from the first sense of "/b/" alone. That sense has no part of speech,
    // and none is borrowed from the later ones.
    EXPECT_EQ(explanation.pos, std::nullopt);
    EXPECT_EQ(explanation.meaning, "a thing");
    ASSERT_EQ(explanation.readings.size(), 1);
    EXPECT_EQ(explanation.readings[0].ipaUs, "/b/");
    EXPECT_EQ(explanation.readings[0].senses.size(), 5);
    // The missing and empty parts of speech give no chip, and "noun" counts as a repeat of "Noun",
    // whose spelling came first.
    EXPECT_EQ(explanation.posChips, (QStringList{"Noun", "verb"}));
    // The summary is trimmed here, unlike in the fallback case above, where " Fast. " keeps its
    // spaces.
    EXPECT_EQ(explanation.summary, "A thing.");
    EXPECT_EQ(explanation.origin, std::nullopt);
}

TEST(OverlayExplanationReader, BlankOriginsAndStepsAreDropped) {
    const QVariantList readings{reading("/w/", {sense("noun", "a word")})};
    const OverlayExplanation kept = readyOf(
        {{"readings", readings},
         {"origin",
          QVariantMap{{"core", " from wyrd\n"},
                      {"evolution", QVariantList{QVariantMap{{"title", " "}, {"text", ""}},
                                                 QVariantMap{{"title", "Old"}}, QString("\n")}}}}});
    // A step with a title but no text stays, with empty text. The step with both blank and the one
    // that is a bare string go.
    EXPECT_EQ(kept.origin, (OverlayOrigin{"from wyrd", {{"Old", ""}}}));

    const OverlayExplanation blank = readyOf(
        {{"readings", readings},
         {"origin", QVariantMap{{"core", " \n"}, {"evolution", QVariantList{QString(" ")}}}}});
    EXPECT_EQ(blank.origin, std::nullopt);
}

} // namespace
