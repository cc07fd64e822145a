#include "backend/app/src/backend_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarvelo::backend::app {

BackendConfig readConfig(const std::string& path) {
    BackendConfig config;
    if (path.empty())
        return config;
    std::ifstream file(path);
    if (!file)
        throw ConfigError("cannot read the configuration " + path);
    std::stringstream text;
    text << file.rdbuf();
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object())
        throw ConfigError("the configuration " + path + " is not a JSON object");
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string())
            throw ConfigError("the configuration's \"" + key + "\" is not text");
        if (key == "google_client_id")
            config.googleClientId = value.get<std::string>();
        else if (key == "apple_client_id")
            config.appleClientId = value.get<std::string>();
        else
            throw ConfigError("the configuration has an unknown key \"" + key + "\"");
    }
    return config;
}

} // namespace tarvelo::backend::app
