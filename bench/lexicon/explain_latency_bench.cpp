// Latency of GET /explain and POST /explain/context/preview at the real backend under 50
// concurrent clients on 127.0.0.1, beside GET /health under the same load as the reference,
// and the backend's resident memory with the lexicon open, idle and after the load. Bounded:
// every client sends a fixed number of requests, then the backend is stopped.
#include "backend/lexicon/src/lexicon.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

// With 60 requests each this makes 3000 samples per report, numbered 0 to 2999 across the clients.
constexpr int kClients = 50;
constexpr int kRequestsPerClient = 60;

// Requests take these 32 words in turn by their number, and every third request asks for Spanish.
// As 32 and 3 share no factor, each run of 96 requests asks for each word once in Spanish and
// twice in English.
const char* const kWords[] = {
    "balcony",   "record", "ran",    "bank",    "mice",   "studied", "look up", "ice cream",
    "function",  "module", "string", "value",   "return", "class",   "object",  "running",
    "set",       "line",   "point",  "state",   "order",  "case",    "type",    "field",
    "character", "tree",   "issue",  "release", "pass",   "raise",   "note",    "xqzvb"};
// The order matters: `unitFor` and the preview request pick the unit by the sentence's index, and
// that unit must occur in the sentence. The first two share "bank" in two different senses. A
// change here needs the same change in both places.
const char* const kSentences[] = {
    "We sat on the bank of the river and watched the water.",
    "She deposited the money at the bank and asked about a loan.",
    "The function returns a string that holds the value of the field.",
    "You can run your tests in the development mode to prepare your code.",
    "Each line of the file is read and the order of the keys is kept.",
};

// A field of /proc/PID/status in KiB: "VmRSS" (all resident pages, the lexicon's mapped
// file pages counted once per connection that maps them) or "RssAnon" (the process's own).
long statusKiB(qint64 pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Searching backwards from position 0 makes this a prefix test, and the colon keeps a
        // longer field name from matching. The conversion skips the blanks before the number and
        // stops at the unit after it.
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    // The process is gone or has no such field; the caller prints the -1 as it is.
    return -1;
}

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
};

// Takes its samples by value because it sorts them; an empty set gives zeros.
Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return {};
    // For 3000 samples these are the indices 1500 and 2970, which leaves 29 slower ones above the
    // p99. With 100 samples or fewer the p99 is simply the largest.
    return {samples[samples.size() / 2],
            samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

// Every client sends `request` kRequestsPerClient times; the latencies in milliseconds.
template <typename Request> std::vector<double> underLoad(int port, Request request) {
    // Sized before the threads start, and each thread appends only to its own slot, so no lock is
    // needed.
    std::vector<std::vector<double>> perClient(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // `c` is copied because the loop goes on changing it. The rest may be captured by
        // reference since all threads are joined before this function returns. One `request` is
        // shared by all clients, so it must bear concurrent calls.
        clients.emplace_back([&, c] {
            // A connection per request: the backend's few workers each hold a kept-alive
            // connection until it idles out, so 50 kept-alive clients would mostly measure
            // waiting for a worker.
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(false);
            for (int i = 0; i < kRequestsPerClient; ++i) {
                // The clock covers opening the connection and whatever `request` does besides,
                // such as building its body.
                const auto started = std::chrono::steady_clock::now();
                const bool ok = request(client, c * kRequestsPerClient + i);
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - started)
                                      .count();
                // Failed requests are left out of the percentiles and show only as a lower "done"
                // count in the report.
                if (ok)
                    perClient[c].push_back(ms);
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    std::vector<double> all;
    for (const auto& samples : perClient)
        all.insert(all.end(), samples.begin(), samples.end());
    return all;
}

void report(const char* what, const std::vector<double>& samples) {
    const Percentiles p = percentiles(samples);
    std::printf("  %-34s p50 %7.2f ms   p99 %7.2f ms   (%zu done of %d)\n", what, p.p50, p.p99,
                samples.size(), kClients * kRequestsPerClient);
}

// The lexicon's share of each answer, in the server's own process: 50 threads at once.
template <typename Work> std::vector<double> inProcess(Work work) {
    // Arranged as in `underLoad`, but with no socket and no success check, so every finished call
    // is counted. An exception leaving `work` would end the whole program, as nothing catches it
    // in the thread.
    std::vector<std::vector<double>> perThread(kClients);
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequestsPerClient; ++i) {
                const auto started = std::chrono::steady_clock::now();
                work(t * kRequestsPerClient + i);
                perThread[t].push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - started)
                                           .count());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<double> all;
    for (const auto& samples : perThread)
        all.insert(all.end(), samples.begin(), samples.end());
    return all;
}

const char* unitFor(int i) {
    // Number 7, for example, gives 7 % 5 = 2 and so "field", the unit of the third sentence.
    const size_t which = i % std::size(kSentences);
    return which < 2 ? "bank" : which == 2 ? "field" : which == 3 ? "run" : "line";
}

} // namespace

int main() {
    {
        // The enclosing block closes this lexicon before the backend is started, so the two never
        // have it open at once. All 50 threads call this one object at the same time.
        tarvelo::lexicon::Lexicon lexicon(TARVELO_LEXICON_FILE);
        std::printf("in the backend's process, %d threads x %d calls each:\n", kClients,
                    kRequestsPerClient);
        report("lexicon explain", inProcess([&](int i) {
                   lexicon.explain(kWords[i % std::size(kWords)], "en", i % 3 == 0 ? "es" : "en");
               }));
        report("lexicon meaning in the sentence", inProcess([&](int i) {
                   lexicon.meaningInSentence(unitFor(i), kSentences[i % std::size(kSentences)],
                                             "en", "en");
               }));
    }
    // Declared before the process, so it is destroyed after it and the folder is removed only when
    // the backend has ended.
    QTemporaryDir data;
    QProcess backend;
    backend.start(
        QStringLiteral(TARVELO_BACKEND),
        {"--data-dir", data.filePath("data"), "--lexicon", QStringLiteral(TARVELO_LEXICON_FILE)});
    // The backend's first output is taken as the sign that it is up. On an early return the
    // QProcess destructor kills a process still running.
    if (!backend.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the backend did not start\n");
        return 1;
    }
    const std::string line = backend.readLine().toStdString();
    // The port is what follows the last colon of that line: an ending of ":8123" gives 8123, and
    // the line break after it is ignored. A line without a number there throws.
    const int port = std::stoi(line.substr(line.rfind(':') + 1));
    // Read before the first request is sent, so that these are the idle figures.
    const long idle = statusKiB(backend.processId(), "VmRSS");
    const long idleOwn = statusKiB(backend.processId(), "RssAnon");

    std::printf("backend on 127.0.0.1:%d, %d clients x %d requests each:\n", port, kClients,
                kRequestsPerClient);
    report("GET /health (reference)", underLoad(port, [](httplib::Client& client, int) {
               const auto answer = client.Get("/health");
               return answer && answer->status == 200;
           }));
    report("GET /explain", underLoad(port, [](httplib::Client& client, int i) {
               // Word and language follow from the request number just as in the in-process run,
               // which makes the two reports comparable.
               const httplib::Params query = {{"unit", kWords[i % std::size(kWords)]},
                                              {"target", "en"},
                                              {"explanation_lang", i % 3 == 0 ? "es" : "en"}};
               const auto answer = client.Get("/explain", query, {});
               // A 422 is counted as done, since it is also a complete answer from the backend; a
               // missing answer is not.
               return answer && (answer->status == 200 || answer->status == 422);
           }));
    report("POST /explain/context/preview", underLoad(port, [](httplib::Client& client, int i) {
               const std::string sentence = kSentences[i % std::size(kSentences)];
               // The same choice as in `unitFor`, so both roads put the same question for the same
               // number.
               const char* unit = i % std::size(kSentences) < 2    ? "bank"
                                  : i % std::size(kSentences) == 2 ? "field"
                                  : i % std::size(kSentences) == 3 ? "run"
                                                                   : "line";
               const nlohmann::json body = {{"surface_unit", unit},
                                            {"context_text", sentence},
                                            {"target_language", "en"},
                                            {"explanation_lang", "en"}};
               const auto answer =
                   client.Post("/explain/context/preview", body.dump(), "application/json");
               return answer && answer->status == 200;
           }));
    // The figures after the load are read once, when all three request runs are over, so they
    // cover their sum and not any single endpoint.
    std::printf("  backend resident memory: %ld KiB idle with the lexicon open, %ld KiB after the "
                "load; its own (anonymous) pages %ld KiB idle, %ld KiB after the load\n",
                idle, statusKiB(backend.processId(), "VmRSS"), idleOwn,
                statusKiB(backend.processId(), "RssAnon"));
    // Asks the backend to stop and gives it 10 seconds; if it is still running then, the QProcess
    // destructor kills it.
    backend.terminate();
    backend.waitForFinished(10000);
    return 0;
}
