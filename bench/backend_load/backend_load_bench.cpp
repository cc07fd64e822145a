// 50 clients signing in, claiming words and reviewing them for a bounded time against the real
// tarvelo-backend: two processes on one PostgreSQL (the clients spread their requests over both,
// as behind a load balancer), beside one process on SQLite. Prints requests per second, p50 and
// p99 per operation and the errors, then checks that every claim and review the server confirmed
// is in the database exactly once. Sign-in codes go through SMTP to Debian's aiosmtpd.
//   tarvelo_backend_load_bench [SECONDS] [CLIENTS]   (60 and 50 without them)
// Without TARVELO_TEST_POSTGRES it runs itself again beside a private cluster.
#include "backend/storage/src/postgres_database.h"
#include "backend/storage/src/sqlite_database.h"
#include "backend/storage/tests/test_store.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A child process with its standard output in a file.
struct Child {
    Child(const std::vector<std::string>& argv, const std::string& output) {
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDOUT_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Child() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid;
};

std::string readAll(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Waits for the line "tarvelo-backend listening on http://127.0.0.1:PORT" and answers PORT.
int waitForPort(const std::string& output) {
    const std::regex ready("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 600; ++i) {
        std::smatch match;
        const std::string text = readAll(output);
        if (std::regex_search(text, match, ready))
            return std::stoi(match[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the backend did not start");
}

// The codes aiosmtpd has printed, by recipient; one thread follows its output.
class Mailbox {
public:
    explicit Mailbox(std::string path)
        : _path(std::move(path))
        , _following([this] { follow(); }) {}
    ~Mailbox() {
        _stop = true;
        _following.join();
    }
    std::optional<std::string> codeFor(const std::string& email) {
        std::unique_lock lock(_mutex);
        const bool found = _arrived.wait_for(lock, std::chrono::seconds(10),
                                             [&] { return _codes.contains(email); });
        if (!found)
            return std::nullopt;
        return _codes[email];
    }

private:
    void follow() {
        std::ifstream file(_path);
        std::string pending, line, to;
        while (!_stop) {
            if (!std::getline(file, line)) {
                file.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (line.rfind("To: <", 0) == 0)
                to = line.substr(5, line.find('>') - 5);
            const auto at = line.find("sign-in code is ");
            if (at != std::string::npos) {
                std::lock_guard lock(_mutex);
                _codes[to] = line.substr(at + 16, 6);
                _arrived.notify_all();
            }
        }
    }
    const std::string _path;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::map<std::string, std::string> _codes;
    std::atomic<bool> _stop{false};
    std::thread _following;
};

struct Tally {
    std::mutex mutex;
    std::map<std::string, std::vector<double>> latencies;
    std::map<std::string, int> errors;
    std::set<std::string> claims;  // install_id/client_row_id
    std::set<std::string> reviews; // event ids
};

class LoadClient {
public:
    LoadClient(int index, const std::vector<int>& ports, Mailbox& mailbox, Tally& tally)
        : _index(index)
        , _mailbox(mailbox)
        , _tally(tally) {
        for (const int port : ports) {
            _http.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
            _http.back()->set_read_timeout(std::chrono::seconds(30));
        }
    }

    void run(Clock::time_point end) {
        std::vector<std::pair<std::string, std::string>> words; // word id, a row id
        for (int round = 0; Clock::now() < end; ++round) {
            if (round % 20 == 0 && !signIn(round, words))
                continue;
            Json rows = Json::array();
            for (int i = 0; i < 5; ++i) {
                const std::string id = std::to_string(round) + "-" + std::to_string(i);
                rows.push_back({{"client_row_id", id},
                                {"surface_unit", "word" + std::to_string(_index) + "x" + id},
                                {"target_language", "en"}});
            }
            const auto claimed = request("claim", "POST", "/words/claim",
                                         Json{{"install_id", _install}, {"rows", rows}});
            if (claimed) {
                std::lock_guard lock(_tally.mutex);
                for (const Json& result : (*claimed)["results"]) {
                    if (result["status"] != "created")
                        continue;
                    _tally.claims.insert(_install + "/" + result["clientRowId"].get<std::string>());
                    words.emplace_back(result["wordId"], result["clientRowId"]);
                }
            }
            request("due", "GET", "/review/due", {});
            if (words.empty())
                continue;
            const std::string eventId = "e" + std::to_string(_index) + "-" + std::to_string(round);
            const auto& word = words[static_cast<std::size_t>(round) % words.size()];
            const auto reviewed = request("review", "POST", "/review",
                                          Json{{"word_id", word.first},
                                               {"event_id", eventId},
                                               {"rating", 3},
                                               {"client_review_ts", 1'760'000'000'000 + round},
                                               {"source", "flip"}});
            if (reviewed) {
                std::lock_guard lock(_tally.mutex);
                _tally.reviews.insert(eventId);
            }
        }
    }

private:
    bool signIn(int round, std::vector<std::pair<std::string, std::string>>& words) {
        const std::string email =
            "learner" + std::to_string(_index) + "r" + std::to_string(round) + "@load.test";
        if (!request("start", "POST", "/auth/email/start", Json{{"email", email}}))
            return false;
        const auto code = _mailbox.codeFor(email);
        if (!code) {
            std::lock_guard lock(_tally.mutex);
            ++_tally.errors["start"];
            return false;
        }
        const auto session = request("verify", "POST", "/auth/email/verify",
                                     Json{{"email", email}, {"code", *code}});
        if (!session)
            return false;
        _token = (*session)["token"];
        words.clear();
        _install = "install-" + email;
        return true;
    }

    std::optional<Json> request(const std::string& operation, const std::string& method,
                                const std::string& path, const Json& body) {
        httplib::Client& http = *_http[_next++ % _http.size()];
        httplib::Headers headers;
        if (!_token.empty())
            headers.emplace("Authorization", "Bearer " + _token);
        const auto start = Clock::now();
        const httplib::Result result =
            method == "GET" ? http.Get(path, headers)
                            : http.Post(path, headers, body.dump(), "application/json");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard lock(_tally.mutex);
        _tally.latencies[operation].push_back(ms);
        if (!result || result->status != 200) {
            if (++_tally.errors[operation] <= 3)
                std::fprintf(stderr, "  %s: %s\n", operation.c_str(),
                             result ? (std::to_string(result->status) + " " + result->body).c_str()
                                    : "no answer");
            return std::nullopt;
        }
        return Json::parse(result->body, nullptr, false);
    }

    const int _index;
    Mailbox& _mailbox;
    Tally& _tally;
    std::vector<std::unique_ptr<httplib::Client>> _http;
    std::size_t _next = static_cast<std::size_t>(_index);
    std::string _token, _install;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

std::set<std::string> column(tarvelo::backend::storage::Database& database,
                             const std::string& sql) {
    std::set<std::string> values;
    database.transaction([&](tarvelo::backend::storage::Transaction& tx) {
        for (const auto& row : tx.query(sql))
            values.insert(row.text("v"));
    });
    return values;
}

// One run; answers whether nothing was lost or doubled and no request failed.
bool runScenario(const std::string& name, int processes, const std::string& database,
                 const std::string& program, int seconds, int clients) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tarvelo-load-" + std::to_string(::getpid()) + name);
    std::filesystem::create_directories(folder);
    const int smtpPort = freePort();
    Child smtp({"/usr/bin/python3", "-u", "-m", "aiosmtpd", "-n", "-l",
                "127.0.0.1:" + std::to_string(smtpPort)},
               (folder / "mail.txt").string());
    Json config{{"smtp_url", "smtp://127.0.0.1:" + std::to_string(smtpPort)},
                {"mail_from", "codes@load.test"},
                {"database_connections", 32},
                {"worker_threads", 64}};
    if (!database.empty())
        config["database"] = database;
    std::ofstream((folder / "config.json").string()) << config.dump();
    std::vector<std::unique_ptr<Child>> servers;
    std::vector<int> ports;
    for (int p = 0; p < processes; ++p) {
        const std::string output = (folder / ("server" + std::to_string(p) + ".txt")).string();
        servers.push_back(std::make_unique<Child>(
            std::vector<std::string>{program, "--data-dir", (folder / "data").string(), "--config",
                                     (folder / "config.json").string()},
            output));
        ports.push_back(waitForPort(output));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // aiosmtpd's start
    Mailbox mailbox((folder / "mail.txt").string());
    Tally tally;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] { LoadClient(c, ports, mailbox, tally).run(end); });
    for (std::thread& thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    servers.clear();

    std::size_t requests = 0;
    int errors = 0;
    std::printf("%s: %d process(es), %d clients, %.0f s\n", name.c_str(), processes, clients,
                elapsed);
    for (const auto& [operation, latencies] : tally.latencies) {
        requests += latencies.size();
        errors += tally.errors[operation];
        std::printf("  %-7s %8zu requests  p50 %7.2f ms  p99 %7.2f ms  errors %d\n",
                    operation.c_str(), latencies.size(), percentile(latencies, 0.5),
                    percentile(latencies, 0.99), tally.errors[operation]);
    }
    std::printf("  total   %.0f requests/s, %d errors\n", requests / elapsed, errors);

    std::unique_ptr<tarvelo::backend::storage::Database> store;
    if (database.empty())
        store = tarvelo::backend::storage::SqliteDatabase::open(
            (folder / "data/backend.sqlite").string());
    else
        store = tarvelo::backend::storage::PostgresDatabase::open(database);
    const auto claims =
        column(*store, "SELECT install_id || '/' || client_row_id AS v FROM claims");
    const auto reviews = column(*store, "SELECT event_id AS v FROM review_events");
    const auto words = store->transaction([](tarvelo::backend::storage::Transaction& tx) {
        return tx.single("SELECT COUNT(*) AS n FROM words")->integer("n");
    });
    const bool claimsKept =
        claims == tally.claims && words == static_cast<std::int64_t>(claims.size());
    const bool reviewsKept = reviews == tally.reviews;
    std::printf("  confirmed claims %zu, in the database %zu (words %lld): %s\n",
                tally.claims.size(), claims.size(), static_cast<long long>(words),
                claimsKept ? "each once" : "MISMATCH");
    std::printf("  confirmed reviews %zu, in the database %zu: %s\n", tally.reviews.size(),
                reviews.size(), reviewsKept ? "each once" : "MISMATCH");
    std::filesystem::remove_all(folder);
    return claimsKept && reviewsKept && errors == 0;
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
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 50;
    const std::string program = TARVELO_BACKEND_PROGRAM;
    bool sound =
        runScenario("postgresql", 2, tarvelo::backend::storage::testing::freshPostgresDatabase(),
                    program, seconds, clients);
    sound = runScenario("sqlite", 1, "", program, seconds, clients) && sound;
    return sound ? 0 : 1;
}
