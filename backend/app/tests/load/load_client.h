#pragma once

#include "backend/app/tests/load/load_cluster.h"

#include <chrono>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::backend::testing {

// What the clients of one run saw, shared by all of them.
struct LoadTally {
    std::mutex mutex;
    std::map<std::string, std::vector<double>> latencies; // ms, by operation
    std::map<std::string, int> errors;                    // failed requests, by operation
    int passedOver = 0; // requests a process refused, sent to the next one
    // Answers the server gave with success that contradict what was asked: a retried claim
    // that is not the word first claimed, a review not applied.
    std::vector<std::string> wrongAnswers;
    std::set<std::string> claims;  // install_id/client_row_id the server confirmed
    std::set<std::string> reviews; // event ids the server confirmed
};

struct LoadOptions {
    // Also asks for explanations of words and of words in sentences.
    bool explain = true;
    // A claim or review that fails is sent again unchanged until it is confirmed, as the app
    // does; without it the client moves on.
    bool retryWrites = false;
};

// One learner, in a thread of its own: signs in by a mailed code, claims words five at a time,
// asks for the due cards, reviews and explains, spreading its requests over the processes as
// a load balancer would (a process that refuses the connection is passed over for the next).
class LoadClient {
public:
    LoadClient(int index, BackendCluster& cluster, LoadTally& tally, LoadOptions options);
    void run(std::chrono::steady_clock::time_point end);

private:
    using Clock = std::chrono::steady_clock;

    bool signIn(int round);
    void claim(int round, Clock::time_point end);
    void review(int round, Clock::time_point end);
    void explain(int round);
    std::optional<nlohmann::json> request(const std::string& operation, const std::string& method,
                                          const std::string& path, const nlohmann::json& body);
    void wrongAnswer(const std::string& what);

    const int _index;
    Mailbox& _mailbox;
    LoadTally& _tally;
    const LoadOptions _options;
    std::vector<std::unique_ptr<httplib::Client>> _http;
    std::size_t _next;
    std::string _token, _install;
    std::vector<std::string> _words; // word ids of this sign-in
};

// Runs `clients` clients until `seconds` have passed; `during`, when given, runs beside them
// (a fault to inject) and is waited for.
void runLoad(BackendCluster& cluster, LoadTally& tally, int clients, double seconds,
             LoadOptions options, const std::function<void()>& during = {});

} // namespace tarvelo::backend::testing
