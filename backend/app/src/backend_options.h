#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::backend::app {

// The command line:
//   tarvelo-backend --data-dir DIR [--listen HOST:PORT] [--lexicon FILE] [--config FILE]
struct BackendOptions {
    std::string dataDir;
    std::string host = "127.0.0.1";
    // 0: a free port.
    int port = 0;
    std::string lexiconPath;
    std::string configPath;
};

struct ParsedOptions {
    std::optional<BackendOptions> options;
    // Why the command line is wrong, when it is.
    std::string error;
};

// `arguments` without the program's name. `defaultLexicon` is used without --lexicon.
ParsedOptions parseOptions(const std::vector<std::string>& arguments,
                           const std::string& defaultLexicon);

inline constexpr char kUsage[] =
    "usage: tarvelo-backend --data-dir DIR [--listen 127.0.0.1:0] [--lexicon FILE] "
    "[--config FILE]";

} // namespace tarvelo::backend::app
