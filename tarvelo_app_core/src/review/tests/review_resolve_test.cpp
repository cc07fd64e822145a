/*
 * Checks, on literal data, how an explain answer turns into a meaning status and which context
 * counts as the latest. Each answer is JSON text that goes through ExplainResult::fromJson into
 * resolveMeaning, so null and absent explanations pass through the parser as well.
 */
#include "tarvelo_app_core/src/review/review_resolve.h"

#include <gtest/gtest.h>

using namespace tarvelo::app_core;
using tarvelo::api::ContextView;
using tarvelo::api::ExplainResult;
using tarvelo::api::Json;

namespace {

// The second case puts an empty reading first, so a look at the first reading alone would fail it.
// The language case carries a usable sense and still expects unsupported: there the status
// outweighs the senses. An explanation is expected with ready and with no other status.
TEST(ReviewResolveTest, MeaningFollowsStatusAndSenses) {
    const struct Case {
        const char* name;
        const char* answer;
        MeaningStatus status;
    } cases[] = {
        {"hit with a sense",
         R"({"status": "hit", "explanation": {"summary": "s", "readings": [
             {"ipaUs": "", "ipaUk": "", "senses": [{"pos": "verb", "gloss": "g"}]}]}})",
         MeaningStatus::ready},
        {"generated, sense in a later reading",
         R"({"status": "generated", "explanation": {"summary": "s", "readings": [
             {"senses": []}, {"senses": [{"gloss": "g"}]}]}})",
         MeaningStatus::ready},
        {"readings without senses",
         R"({"status": "hit", "explanation": {"summary": "s", "readings": [{"senses": []}]}})",
         MeaningStatus::unavailable},
        {"no readings", R"({"status": "hit", "explanation": {"summary": "s", "readings": []}})",
         MeaningStatus::unavailable},
        {"signed-out miss", R"({"status": "anon_miss", "explanation": null})",
         MeaningStatus::unavailable},
        {"not a word", R"({"status": "not_a_word"})", MeaningStatus::unavailable},
        {"language not explained, even with an explanation",
         R"({"status": "language_unsupported", "explanation": {"summary": "s", "readings": [
             {"senses": [{"gloss": "g"}]}]}})",
         MeaningStatus::unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedMeaning resolved =
            resolveMeaning(ExplainResult::fromJson(Json::parse(c.answer)));
        EXPECT_EQ(resolved.status, c.status);
        EXPECT_EQ(resolved.explanation.has_value(), c.status == MeaningStatus::ready);
    }
}

// Both contexts carry nothing but an id, so position alone can decide. The empty list must give
// nullopt, not a default context.
TEST(ReviewResolveTest, LatestContextIsTheLastListed) {
    EXPECT_FALSE(pickLatestContext({}).has_value());
    ContextView first;
    first.id = QStringLiteral("c1");
    ContextView last;
    last.id = QStringLiteral("c2");
    EXPECT_EQ(pickLatestContext({first, last})->id, QStringLiteral("c2"));
}

} // namespace
