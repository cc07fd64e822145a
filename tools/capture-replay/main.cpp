/*
 * Reads the command line, then replays snapshots from the named file or from standard input.
 * Results go to standard output and complaints to standard error. The exit code is 0 when no line
 * failed, 1 when at least one did, and 2 when the arguments, the language or the file could not be
 * used.
 */
#include "tools/capture-replay/replay.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void usage(std::ostream& out) {
    out << "usage: capture-replay [--learning <language>] [snapshots.jsonl]\n"
           "Reads snapshot maps as JSON, one per line (standard input without a file), runs\n"
           "the capture cascade on each and prints one JSON result per line. The learning\n"
           "language (default \"en\") decides the target language printed with each result.\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string learning = "en";
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        // As the last argument, without a value, --learning falls through to the usage error, as
        // does a second path.
        if (std::strcmp(argv[i], "--learning") == 0 && i + 1 < argc) {
            learning = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(std::cout);
            return 0;
        } else if (argv[i][0] != '-' && !path) {
            path = argv[i];
        } else {
            usage(std::cerr);
            return 2;
        }
    }
    if (learning.empty()) {
        std::cerr << "capture-replay: the learning language must not be empty\n";
        return 2;
    }

    int failures = 0;
    if (path) {
        std::ifstream file(path);
        if (!file) {
            std::cerr << "capture-replay: cannot read " << path << ": " << std::strerror(errno)
                      << '\n';
            return 2;
        }
        failures = tarvelo::capture_replay::replayStream(file, std::cout, std::cerr, learning);
    } else {
        failures = tarvelo::capture_replay::replayStream(std::cin, std::cout, std::cerr, learning);
    }
    // The count is folded to 1 because a POSIX exit status keeps only its low 8 bits: 256 failures
    // would read as success.
    return failures == 0 ? 0 : 1;
}
