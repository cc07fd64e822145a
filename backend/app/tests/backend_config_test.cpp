/*
 * Exercises readConfig with real files in a temporary folder, and with a map standing in for the
 * process environment. Tests can thus set variables without touching the real ones or affecting
 * each other.
 */
#include "backend/app/src/backend_config.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace tarvelo::backend::app {
namespace {

class BackendConfigTest : public ::testing::Test {
protected:
    // Each call replaces the same file. The temporary stream closes at the end of its statement,
    // so the text is written out before the path is used.
    std::string write(const std::string& text) {
        const std::string path = folder.filePath(QStringLiteral("config.json")).toStdString();
        std::ofstream(path) << text;
        return path;
    }
    // Reads `variables` at each lookup, so later changes are seen. The returned pointer belongs to
    // the map's entry and lasts until that entry changes.
    Environment environment() const {
        return [this](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
    }
    QTemporaryDir folder;
    std::map<std::string, std::string> variables;
};

TEST_F(BackendConfigTest, TheEnvironmentOverridesTheFile) {
    variables["TARVELO_BACKEND_SMTP_PASSWORD"] = "from-the-environment";
    variables["TARVELO_BACKEND_DATABASE_CONNECTIONS"] = "32";
    const BackendConfig config =
        readConfig(write(R"({"database": "host=/run/pg dbname=t", "database_connections": 4,
                             "smtp_url": "smtp://relay:587", "smtp_password": "in-the-file",
                             "mail_from": "codes@example.com"})"),
                   environment());
    EXPECT_EQ(config.database, "host=/run/pg dbname=t");
    // The file says 4 and the environment 32, so 32 wins.
    EXPECT_EQ(config.databaseConnections, 32);
    EXPECT_EQ(config.smtpPassword, "from-the-environment");
    EXPECT_EQ(config.mailFrom, "codes@example.com");
    variables["TARVELO_BACKEND_DATABASE"] = "postgresql:///tarvelo";
    // With no file at all, the environment alone still fills the setting.
    EXPECT_EQ(readConfig("", environment()).database, "postgresql:///tarvelo");
}

TEST_F(BackendConfigTest, AWrongSettingStopsTheStart) {
    // One fault per case: a misspelt key, a number below 1, a word for a number, a list as value,
    // a relay without a sender, a Google id without keys, and a top level that is no object.
    for (const char* text : {
             R"({"databse": "x"})",
             R"({"database_connections": 0})",
             R"({"database_connections": "many"})",
             R"({"database": ["x"]})",
             R"({"smtp_url": "smtp://relay:25"})",
             R"({"google_client_id": "1234.apps.example"})",
             R"(["database"])",
         }) {
        EXPECT_THROW(readConfig(write(text), environment()), ConfigError) << text;
    }
    // "-1" parses as a number but is below 1, so the environment's values face the same check as
    // the file's.
    variables["TARVELO_BACKEND_DATABASE_CONNECTIONS"] = "-1";
    EXPECT_THROW(readConfig("", environment()), ConfigError);
}

} // namespace
} // namespace tarvelo::backend::app
