// fake-backend [--port N] [--seed FILE] [--log FILE]: the test backend as a program, for
// end-to-end tests and for trying the app locally. Prints the base URL once it listens;
// with --log, appends one JSON line per request received ({"method", "target", "body"});
// stops on SIGINT or SIGTERM.
#include "tests/fake_backend/fake_backend.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    int port = 0;
    const char* seedFile = nullptr;
    const char* logFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seedFile = argv[++i];
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logFile = argv[++i];
        } else {
            std::cerr << "usage: fake-backend [--port N] [--seed FILE] [--log FILE]\n";
            return 2;
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Made before the backend, so it outlives the server's threads.
        std::ofstream log;
        tarvelo::fake_backend::FakeBackend backend(port);
        if (seedFile) {
            std::ifstream file(seedFile);
            const auto seed = tarvelo::fake_backend::Json::parse(file, nullptr, false);
            if (!file || seed.is_discarded() || !seed.is_object()) {
                std::cerr << "fake-backend: " << seedFile << " is not a JSON object\n";
                return 1;
            }
            backend.seed(seed);
        }
        if (logFile) {
            log.open(logFile, std::ios::app);
            if (!log) {
                std::cerr << "fake-backend: cannot write " << logFile << "\n";
                return 1;
            }
            // Headers stay out: they carry the session token.
            backend.setRequestObserver([&log](
                                           const tarvelo::fake_backend::RecordedRequest& request) {
                const tarvelo::fake_backend::Json line{
                    {"method", request.method}, {"target", request.target}, {"body", request.body}};
                log << line.dump(-1, ' ', false,
                                 tarvelo::fake_backend::Json::error_handler_t::replace)
                    << std::endl;
            });
        }
        std::cout << backend.baseUrl() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& e) {
        std::cerr << "fake-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
