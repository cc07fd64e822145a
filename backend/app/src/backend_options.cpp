/*
 * Turns the command line into BackendOptions or a one-line error, and leaves printing and exit
 * codes to the caller. Arguments are read in pairs of name and value; when an option is repeated,
 * the last one wins.
 */
#include "backend/app/src/backend_options.h"

#include <charconv>

namespace tarvelo::backend::app {
namespace {

// Splits at the last colon, so "[::1]:8080" gives the host "[::1]" and port 8080. Writes to
// `options` only once both halves have passed.
bool parseListen(const std::string& text, BackendOptions& options) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    int port = -1;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(begin, end, port);
    if (error != std::errc() || last != end || port < 0 || port > 65535)
        return false;
    options.host = text.substr(0, colon);
    options.port = port;
    return true;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments,
                           const std::string& defaultLexicon) {
    BackendOptions options;
    options.lexiconPath = defaultLexicon;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        // Checked before the name is, so an unknown option in last place is also reported as
        // needing a value.
        if (i + 1 >= arguments.size())
            return {std::nullopt, name + " needs a value"};
        const std::string& value = arguments[i + 1];
        if (name == "--data-dir")
            options.dataDir = value;
        else if (name == "--listen") {
            if (!parseListen(value, options))
                return {std::nullopt, "--listen takes HOST:PORT, not " + value};
        } else if (name == "--lexicon")
            options.lexiconPath = value;
        else if (name == "--config")
            options.configPath = value;
        else
            return {std::nullopt, "unknown option " + name};
    }
    // Catches an empty value as well as a missing option.
    if (options.dataDir.empty())
        return {std::nullopt, "--data-dir is required"};
    return {options, {}};
}

} // namespace tarvelo::backend::app
