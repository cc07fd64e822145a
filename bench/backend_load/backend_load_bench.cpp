// 50 clients signing in, claiming words, reviewing them and asking for explanations for a
// bounded time against the real tarvelo-backend: two processes on one PostgreSQL (the clients
// spread their requests over both, as behind a load balancer), beside one process on SQLite.
// Prints requests per second, p50 and p99 per operation and the errors, then checks that every
// claim and review the server confirmed is in the database exactly once. Sign-in codes go
// through SMTP to Debian's aiosmtpd. With --faults, the PostgreSQL run also loses one process
// to SIGKILL at a third of its time and the database restarts at two thirds; the clients send
// failed writes again, and nothing confirmed may be missing afterwards.
//   tarvelo_backend_load_bench [--faults] [SECONDS] [CLIENTS]   (60 and 50 without them)
// Without TARVELO_TEST_POSTGRES it runs itself again beside a private cluster.
#include "backend/app/tests/load/load_report.h"
#include "backend/storage/src/postgres_database.h"
#include "backend/storage/src/sqlite_database.h"
#include "backend/storage/tests/test_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

using namespace tarvelo::backend;
using testing::BackendCluster;
using testing::LoadTally;

struct Scenario {
    std::string name;
    int processes;
    std::string database; // empty: SQLite
    bool faults;
};

// One run; answers whether nothing was lost or doubled and, without faults, no request failed.
bool run(const Scenario& scenario, int seconds, int clients) {
    BackendCluster cluster(TARVELO_BACKEND_PROGRAM, scenario.processes, scenario.database,
                           TARVELO_LEXICON_FILE);
    LoadTally tally;
    const auto start = std::chrono::steady_clock::now();
    const auto injectFaults = [&] {
        std::this_thread::sleep_until(start + std::chrono::seconds(seconds) / 3);
        cluster.kill(1);
        std::printf("  process 2 killed at %d s\n", seconds / 3);
        std::this_thread::sleep_until(start + std::chrono::seconds(seconds) * 2 / 3);
        const int restarted = std::system(std::getenv("TARVELO_TEST_POSTGRES_RESTART"));
        std::printf("  PostgreSQL restarted at %d s (%s)\n", seconds * 2 / 3,
                    restarted == 0 ? "done" : "FAILED");
    };
    testing::runLoad(cluster, tally, clients, seconds,
                     {.explain = true, .retryWrites = scenario.faults},
                     scenario.faults ? std::function<void()>(injectFaults) : nullptr);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cluster.stopServers();
    const int errors =
        testing::printLoad(scenario.name + ", " + std::to_string(scenario.processes) +
                               " process(es), " + std::to_string(clients) + " clients",
                           tally, elapsed);
    std::unique_ptr<storage::Database> store =
        scenario.database.empty()
            ? std::unique_ptr<storage::Database>(
                  storage::SqliteDatabase::open(cluster.sqliteFile().string()))
            : storage::PostgresDatabase::open(scenario.database);
    const auto faults =
        testing::lostOrDoubled(tally, testing::storedWrites(*store), !scenario.faults);
    return faults.empty() && tally.wrongAnswers.empty() && (scenario.faults || errors == 0);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("TARVELO_TEST_POSTGRES")) {
        std::vector<char*> args{const_cast<char*>(TARVELO_WITH_POSTGRES)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        std::perror("with_postgres.sh");
        return 1;
    }
    const bool faults = argc > 1 && std::strcmp(argv[1], "--faults") == 0;
    const int first = faults ? 2 : 1;
    const int seconds = argc > first ? std::atoi(argv[first]) : 60;
    const int clients = argc > first + 1 ? std::atoi(argv[first + 1]) : 50;
    const std::string postgres = storage::testing::freshPostgresDatabase();
    if (faults)
        return run({"postgresql with faults", 2, postgres, true}, seconds, clients) ? 0 : 1;
    bool sound = run({"postgresql", 2, postgres, false}, seconds, clients);
    sound = run({"sqlite", 1, "", false}, seconds, clients) && sound;
    return sound ? 0 : 1;
}
