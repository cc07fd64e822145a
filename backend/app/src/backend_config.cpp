/*
 * Builds the backend's settings in layers: the defaults in BackendConfig, then the file's values,
 * then the environment's. The file is first flattened into a map from key to text, so values from
 * both sources end up as strings and numbers pass the same check. Two tables tie each known key to
 * the field it fills and also decide which keys the file may have.
 */
#include "backend/app/src/backend_config.h"

#include <charconv>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarvelo::backend::app {
namespace {

// Takes the whole text or throws: "8" gives 8, while "8x", " 8", "0", empty text and a number too
// large for int are refused.
int positiveNumber(const std::string& key, const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1)
        throw ConfigError("the configuration's \"" + key + "\" is not a positive number");
    return number;
}

std::map<std::string, std::string> fileValues(const std::string& path) {
    std::map<std::string, std::string> values;
    if (path.empty())
        return values;
    std::ifstream file(path);
    if (!file)
        throw ConfigError("cannot read the configuration " + path);
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions turned off, malformed JSON comes back as a discarded value, which fails the
    // object check below and so ends in a ConfigError too.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object())
        throw ConfigError("the configuration " + path + " is not a JSON object");
    for (const auto& [key, value] : json.items()) {
        // Integers become text to share the map with strings, so 4 and "4" mean the same for a
        // numeric key. Fractions, booleans, null, lists and nested objects throw.
        if (value.is_number_integer())
            values[key] = std::to_string(value.get<long long>());
        else if (value.is_string())
            values[key] = value.get<std::string>();
        else
            throw ConfigError("the configuration's \"" + key + "\" is not text");
    }
    return values;
}

} // namespace

BackendConfig readConfig(const std::string& path, const Environment& environment) {
    BackendConfig config;
    const std::map<std::string, std::string*> texts{
        {"google_client_id", &config.googleClientId},
        {"apple_client_id", &config.appleClientId},
        {"google_keys_file", &config.googleKeysFile},
        {"database", &config.database},
        {"smtp_url", &config.smtpUrl},
        {"smtp_user", &config.smtpUser},
        {"smtp_password", &config.smtpPassword},
        {"mail_from", &config.mailFrom},
    };
    const std::map<std::string, int*> numbers{{"database_connections", &config.databaseConnections},
                                              {"worker_threads", &config.workerThreads}};
    std::map<std::string, std::string> values = fileValues(path);
    for (const auto& [key, value] : values)
        if (!texts.contains(key) && !numbers.contains(key))
            throw ConfigError("the configuration has an unknown key \"" + key + "\"");
    // "smtp_url" is looked up as TARVELO_BACKEND_SMTP_URL. A variable that is set but empty still
    // counts: it clears a text setting and makes a number throw.
    const auto override = [&](const std::string& key) {
        std::string name = "TARVELO_BACKEND_";
        for (const char c : key)
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const char* value = environment(name.c_str()))
            values[key] = value;
    };
    for (const auto& [key, target] : texts) {
        override(key);
        if (values.contains(key))
            *target = values[key];
    }
    for (const auto& [key, target] : numbers) {
        override(key);
        if (values.contains(key))
            *target = positiveNumber(key, values[key]);
    }
    // These checks run on the merged settings, so a "mail_from" from the environment satisfies an
    // "smtp_url" from the file.
    if (!config.smtpUrl.empty() && config.mailFrom.empty())
        throw ConfigError("the configuration has \"smtp_url\" but no \"mail_from\"");
    if (!config.googleClientId.empty() && config.googleKeysFile.empty())
        throw ConfigError("the configuration has \"google_client_id\" but no \"google_keys_file\"");
    return config;
}

} // namespace tarvelo::backend::app
