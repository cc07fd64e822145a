/*
 * Checks that words claimed together in one request get strictly increasing creation times, in row
 * order.
 */
#include "tests/fake_backend/backend_state.h"

#include <gtest/gtest.h>

using tarvelo::fake_backend::BackendState;
using tarvelo::fake_backend::Call;
using tarvelo::fake_backend::Json;

TEST(BackendStateTest, WordsOfOneClaimAreDatedApartInTheOrderTheyCame) {
    BackendState state;
    // The seeded token opens a live session, and the Call below passes it as its bearer.
    state.seed(Json::parse(R"({"accounts": [{"id": "u1", "token": "t1"}]})"));
    Json rows = Json::array();
    for (const char* unit : {"first", "second", "third"})
        rows.push_back(
            Json{{"client_row_id", unit}, {"surface_unit", unit}, {"target_language", "en"}});
    const Json body{{"install_id", "i1"}, {"rows", rows}};
    ASSERT_EQ(state.handle(Call{"POST", {"words", "claim"}, {}, body.dump(), "t1"}).status, 200);

    const std::vector<Json> words = state.words("u1");
    ASSERT_EQ(words.size(), 3u);
    // Rows of one call can be handled within the same millisecond, so equal times must fail too,
    // hence the strict comparison.
    for (std::size_t i = 1; i < words.size(); ++i) {
        SCOPED_TRACE(words[i]["surface_unit"].get<std::string>());
        EXPECT_GT(words[i]["created_at"].get<std::int64_t>(),
                  words[i - 1]["created_at"].get<std::int64_t>());
    }
}
