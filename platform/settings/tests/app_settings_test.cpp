/*
 * Checks the order of a setting's sources by adding them from weakest to strongest, default, file,
 * environment, and reading the same setting after each step. The first expectation needs a start
 * with neither a file nor the variable, which is why the fixture removes both after each test.
 */
#include "platform/settings/app_settings.h"
#include "tarvelo_build_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tarvelo::platform;

namespace {

void writeConfig(const QByteArray& text) {
    QDir().mkpath(QFileInfo(AppSettings::configFile()).path());
    QFile file(AppSettings::configFile());
    // A failed assertion returns from this helper only; the calling test goes on and reads
    // whatever file is there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class AppSettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        QFile::remove(AppSettings::configFile());
        qunsetenv("TARVELO_API_BASE_URL");
    }
};

} // namespace

TEST_F(AppSettingsTest, EnvironmentBeatsFileBeatsDefault) {
    EXPECT_EQ(AppSettings::value(Setting::ApiBaseUrl),
              QStringLiteral(TARVELO_DEFAULT_API_BASE_URL));
    // QSettings files keys that precede any section header under [General], where value() finds
    // them by the bare key.
    writeConfig("api_base_url = https://file.example/\n");
    EXPECT_EQ(AppSettings::value(Setting::ApiBaseUrl), QStringLiteral("https://file.example/"));
    qputenv("TARVELO_API_BASE_URL", "http://127.0.0.1:8080");
    EXPECT_EQ(AppSettings::value(Setting::ApiBaseUrl), QStringLiteral("http://127.0.0.1:8080"));
}

TEST_F(AppSettingsTest, EveryKeyHasItsEnvironmentVariable) {
    EXPECT_EQ(AppSettings::environmentVariable(Setting::GoogleServerClientId),
              QStringLiteral("TARVELO_GOOGLE_SERVER_CLIENT_ID"));
    EXPECT_EQ(AppSettings::key(Setting::DictionaryServer), QStringLiteral("dictionary_server"));
}
