/*
 * Simulates learners who use a cluster of backend processes at the same time and records what the
 * servers confirmed. runLoad gives each client a thread; a client signs in, then claims, fetches
 * due cards, reviews and optionally asks for explanations, round after round until the end time.
 * Every HTTP call goes through request(), which picks the process, times the call and counts
 * errors. The tally is shared by all threads and guarded by its mutex, which is not recursive, so
 * wrongAnswer() and request() must be called without holding it.
 */
#include "backend/app/tests/load/load_client.h"

#include <thread>

namespace tarvelo::backend::testing {
namespace {

using Json = nlohmann::json;

struct WordInSentence {
    const char* word;
    const char* sentence;
};
// Explanations of these words must already be stored on the server, because explain() takes any
// status but "hit" for a wrong answer.
constexpr WordInSentence kExplained[] = {
    {"window", "She opened the window to let in some air."},
    {"river", "They walked along the river at dusk."},
    {"garden", "The garden was full of roses."},
    {"bank", "He went to the bank to pay in a cheque."},
    {"light", "Turn off the light before you leave."},
    {"book", "I read a good book last night."},
    {"music", "The music was too loud to talk."},
    {"table", "Put the plates on the table."},
};

// A pause before sending a failed write again, so a restarting server is not flooded.
constexpr auto kRetryPause = std::chrono::milliseconds(20);

} // namespace

LoadClient::LoadClient(int index, BackendCluster& cluster, LoadTally& tally, LoadOptions options)
    : _index(index)
    , _mailbox(cluster.mailbox())
    , _tally(tally)
    , _options(options)
    , _next(static_cast<std::size_t>(index)) {
    // One connection object for each process. _next starts at the client's index, so with two
    // processes clients 0 and 1 begin on different ones.
    for (const int port : cluster.ports()) {
        _http.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        _http.back()->set_connection_timeout(std::chrono::seconds(2));
        _http.back()->set_read_timeout(std::chrono::seconds(30));
    }
}

void LoadClient::run(Clock::time_point end) {
    for (int round = 0; Clock::now() < end; ++round) {
        // A new learner signs in at rounds 0, 20, 40 and so on. A failed sign-in leaves the token
        // empty, so if round 20 fails, round 21 tries again instead of working without a token.
        if ((_token.empty() || round % 20 == 0) && !signIn(round))
            continue;
        claim(round, end);
        request("due", "GET", "/review/due", {});
        review(round, end);
        if (_options.explain)
            explain(round);
    }
}

bool LoadClient::signIn(int round) {
    const std::string email =
        "learner" + std::to_string(_index) + "r" + std::to_string(round) + "@load.test";
    // Cleared first so that the sign-in requests carry no Authorization header and a failure on
    // the way leaves the client signed out.
    _token.clear();
    if (!request("start", "POST", "/auth/email/start", Json{{"email", email}}))
        return false;
    const auto code = _mailbox.codeFor(email);
    if (!code) {
        std::lock_guard lock(_tally.mutex);
        // The request itself succeeded, but no code reached the mailbox; that counts as a failed
        // start too.
        ++_tally.errors["start"];
        return false;
    }
    const auto session =
        request("verify", "POST", "/auth/email/verify", Json{{"email", email}, {"code", *code}});
    if (!session)
        return false;
    _token = (*session)["token"];
    // The old word ids belong to the previous learner, and a review by the new one must not use
    // them.
    _words.clear();
    _install = "install-" + email;
    return true;
}

void LoadClient::claim(int round, Clock::time_point end) {
    Json rows = Json::array();
    for (int i = 0; i < 5; ++i) {
        // Unique within an install: round 7 gives "7-0" to "7-4". The word also holds the client's
        // index, as in "word3x7-0".
        const std::string id = std::to_string(round) + "-" + std::to_string(i);
        rows.push_back({{"client_row_id", id},
                        {"surface_unit", "word" + std::to_string(_index) + "x" + id},
                        {"target_language", "en"}});
    }
    // Built once, outside the loop, so a repeated sending carries the same row ids and the server
    // can recognise it.
    const Json body{{"install_id", _install}, {"rows", rows}};
    // retry is false only for the first sending. There "existing" is a wrong answer, as these
    // words are new to this learner.
    for (bool retry = false; Clock::now() < end; retry = true) {
        const auto claimed = request("claim", "POST", "/words/claim", body);
        if (!claimed) {
            if (!_options.retryWrites)
                return;
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        for (const Json& result : (*claimed)["results"]) {
            const std::string status = result.value("status", "");
            // A claim sent again may find its first sending committed: the same word, "existing".
            if (status != "created" && !(retry && status == "existing")) {
                wrongAnswer("claim " + result.dump());
                continue;
            }
            // Locked for each result and only after the check above, since wrongAnswer() takes the
            // same mutex.
            std::lock_guard lock(_tally.mutex);
            _tally.claims.insert(_install + "/" + result["clientRowId"].get<std::string>());
            _words.push_back(result["wordId"]);
        }
        return;
    }
}

void LoadClient::review(int round, Clock::time_point end) {
    if (_words.empty())
        return;
    // Appended, not added up from a literal: GCC 12 warns falsely of an overlap there.
    std::string eventId = "e";
    eventId += std::to_string(_index) + "-" + std::to_string(round);
    // Walks through the words claimed so far: with ten words, round 13 reviews the one at position
    // 3. The event id stays the same over all sendings.
    const Json body{{"word_id", _words[static_cast<std::size_t>(round) % _words.size()]},
                    {"event_id", eventId},
                    {"rating", 3},
                    {"client_review_ts", 1'760'000'000'000 + round},
                    {"source", "flip"}};
    // If time runs out before a confirmation the review is left out of the tally, although the
    // server may have stored it; the tally holds confirmed writes only.
    while (Clock::now() < end) {
        const auto reviewed = request("review", "POST", "/review", body);
        if (!reviewed) {
            if (!_options.retryWrites)
                return;
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        if (!reviewed->contains("card"))
            wrongAnswer("review " + reviewed->dump());
        std::lock_guard lock(_tally.mutex);
        _tally.reviews.insert(eventId);
        return;
    }
}

void LoadClient::explain(int round) {
    const WordInSentence& pick =
        kExplained[static_cast<std::size_t>(_index + round) % std::size(kExplained)];
    const auto explained =
        request("explain", "GET",
                std::string("/explain?unit=") + pick.word + "&target=en&explanation_lang=en", {});
    if (explained && explained->value("status", "") != "hit")
        wrongAnswer(std::string("explain ") + pick.word + " " + explained->dump());
    // Only the time and the status of the preview count; its content is not checked.
    request("preview", "POST", "/explain/context/preview",
            Json{{"surface_unit", pick.word},
                 {"context_text", pick.sentence},
                 {"target_language", "en"}});
}

// Returns the parsed body of a 200 answer, or nothing for a transport error or any other status.
// Each call adds one latency, failed or not.
std::optional<Json> LoadClient::request(const std::string& operation, const std::string& method,
                                        const std::string& path, const Json& body) {
    httplib::Headers headers;
    if (!_token.empty())
        headers.emplace("Authorization", "Bearer " + _token);
    const auto start = Clock::now();
    const auto send = [&] {
        // Every sending moves on to the next process, so calling send again after a refusal
        // reaches a different one when there are several.
        httplib::Client& http = *_http[_next++ % _http.size()];
        return method == "GET" ? http.Get(path, headers)
                               : http.Post(path, headers, body.dump(), "application/json");
    };
    // Only a failed connection is passed on below. After a timeout the server may already have
    // done the work, so repeating is left to the caller. With two processes there is at most one
    // further try.
    httplib::Result result = send();
    // A process that refuses the connection never saw the request: as a load balancer does,
    // the next one gets it.
    for (std::size_t tried = 1;
         !result && result.error() == httplib::Error::Connection && tried < _http.size(); ++tried) {
        {
            std::lock_guard lock(_tally.mutex);
            ++_tally.passedOver;
        }
        result = send();
    }
    // Includes the time lost on processes that refused, as a learner would feel it. The lock comes
    // after the network calls so that clients do not wait for each other.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::lock_guard lock(_tally.mutex);
    _tally.latencies[operation].push_back(ms);
    if (!result || result->status != 200) {
        // The count is shared by all clients, so only the first three failures of an operation are
        // printed.
        if (++_tally.errors[operation] <= 3)
            std::fprintf(stderr, "  %s: %s\n", operation.c_str(),
                         result ? (std::to_string(result->status) + " " + result->body).c_str()
                                : httplib::to_string(result.error()).c_str());
        return std::nullopt;
    }
    // A body that is not JSON gives a discarded value here, not an exception.
    return Json::parse(result->body, nullptr, false);
}

void LoadClient::wrongAnswer(const std::string& what) {
    std::lock_guard lock(_tally.mutex);
    _tally.wrongAnswers.push_back(what);
}

// during runs on the calling thread while the clients work. Clients stop by the clock and not when
// it returns, so a longer one leaves its last part without load.
void runLoad(BackendCluster& cluster, LoadTally& tally, int clients, double seconds,
             LoadOptions options, const std::function<void()>& during) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    // The index is copied into the lambda because the loop changes c while the threads start; the
    // rest is captured by reference and outlives them through the join below.
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] { LoadClient(c, cluster, tally, options).run(end); });
    if (during)
        during();
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace tarvelo::backend::testing
