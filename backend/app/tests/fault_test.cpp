#include "backend/app/tests/load/load_report.h"
#include "backend/storage/src/postgres_database.h"
#include "backend/storage/tests/test_store.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tarvelo::backend::testing {
namespace {

// Learners keep claiming and reviewing while one of two processes dies by SIGKILL and then
// PostgreSQL restarts as after a crash: every write a learner was told of is stored once,
// the failures in between are errors the learners send again, and after the restart the
// service answers again.
TEST(BackendFaults, AKilledProcessAndARestartedDatabaseLoseNoConfirmedWrite) {
    const char* restart = std::getenv("TARVELO_TEST_POSTGRES_RESTART");
    ASSERT_TRUE(restart) << "runs beside tests/support/with_postgres.sh";
    const std::string database = storage::testing::freshPostgresDatabase();
    BackendCluster cluster(TARVELO_BACKEND_PROGRAM, 2, database, "");
    LoadTally tally;
    const auto start = std::chrono::steady_clock::now();
    std::size_t claimsBeforeRestart = 0;
    int restarted = -1;
    runLoad(cluster, tally, 12, 9, {.explain = false, .retryWrites = true}, [&] {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
        cluster.kill(1);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(3000));
        restarted = std::system(restart);
        std::printf(
            "  PostgreSQL back after %.1f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::lock_guard lock(tally.mutex);
        claimsBeforeRestart = tally.claims.size();
    });
    cluster.stopServers();
    ASSERT_EQ(restarted, 0);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int errors =
        printLoad("two processes, one killed, the database restarted", tally, seconds);
    EXPECT_GT(errors, 0) << "the faults reached the learners";
    EXPECT_GT(tally.claims.size(), claimsBeforeRestart) << "nothing was written after the restart";
    EXPECT_TRUE(tally.wrongAnswers.empty()) << tally.wrongAnswers.front();
    const auto store = storage::PostgresDatabase::open(database);
    EXPECT_EQ(lostOrDoubled(tally, storedWrites(*store), false), std::vector<std::string>());
}

} // namespace
} // namespace tarvelo::backend::testing
