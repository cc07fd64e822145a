// fake-backend [--port N] [--seed FILE]: the test backend as a program, for end-to-end
// tests and for trying the app locally. Prints the base URL once it listens; stops on
// SIGINT or SIGTERM.
#include "tests/fake_backend/fake_backend.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    int port = 0;
    const char* seedFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seedFile = argv[++i];
        } else {
            std::cerr << "usage: fake-backend [--port N] [--seed FILE]\n";
            return 2;
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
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
        std::cout << backend.baseUrl() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& e) {
        std::cerr << "fake-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
