/*
 * Runs the depth scan over a table of texts, limits and expected answers, covering strings,
 * escapes, stray closers, siblings and the default limit.
 */
#include "tarvelo_text_rules/src/json_nesting.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using tarvelo::testing::deeplyNestedJson;
using tarvelo::text_rules::jsonNestingWithin;
using tarvelo::text_rules::kJsonNestingLimit;

namespace {

TEST(JsonNestingTest, DepthIsCountedOutsideStringsOnly) {
    struct Case {
        const char* name;
        std::string text;
        int limit;
        bool within;
    };
    // In the stray closer row the four `]` leave the depth at 0, then `{[[` takes it to 3, past 2.
    const Case cases[] = {
        {"flat", R"({"a":1,"b":[1,2]})", 2, true},
        {"one too deep", R"({"a":[[1]]})", 2, false},
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1, true},
        {"escaped quote keeps the string open", R"({"a":"\"[[[["})", 1, true},
        {"escaped backslash ends the string", R"({"a":"\\",[[[1]]]})", 2, false},
        {"stray closers buy no depth", R"(]]]]{[[1]]})", 2, false},
        {"siblings do not add up", R"([[1],[2],[3]])", 2, true},
        {"the default limit", deeplyNestedJson(kJsonNestingLimit - 1), kJsonNestingLimit, true},
        {"past the default limit", deeplyNestedJson(kJsonNestingLimit), kJsonNestingLimit, false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonNestingWithin(c.text, c.limit), c.within);
    }
}

} // namespace
