/*
 * Resolves a setting through one table that ties each enum value to its file key and compile-time
 * default; the environment variable's name is derived from the key. value() tries the environment,
 * the file and the default in that order and stops at the first that is set.
 */
#include "platform/settings/app_settings.h"

#include "tarvelo_build_config.h"

#include <QSettings>
#include <QStandardPaths>

namespace tarvelo::platform {
namespace {

struct SettingInfo {
    Setting setting;
    const char* key;
    const char* defaultValue;
};

constexpr SettingInfo kSettings[] = {
    {Setting::ApiBaseUrl, "api_base_url", TARVELO_DEFAULT_API_BASE_URL},
    {Setting::GoogleClientId, "google_client_id", TARVELO_DEFAULT_GOOGLE_CLIENT_ID},
    {Setting::GoogleServerClientId, "google_server_client_id",
     TARVELO_DEFAULT_GOOGLE_SERVER_CLIENT_ID},
    {Setting::GoogleClientSecret, "google_client_secret", TARVELO_DEFAULT_GOOGLE_CLIENT_SECRET},
    {Setting::PrivacyUrl, "privacy_url", TARVELO_DEFAULT_PRIVACY_URL},
    {Setting::SiteUrl, "site_url", TARVELO_DEFAULT_SITE_URL},
    {Setting::UpdateFeedUrl, "update_feed_url", TARVELO_DEFAULT_UPDATE_FEED_URL},
    {Setting::DictionaryServer, "dictionary_server", TARVELO_DEFAULT_DICTIONARY_SERVER},
    {Setting::ScreenCaptureHelpUrl, "screen_capture_help_url",
     TARVELO_DEFAULT_SCREEN_CAPTURE_HELP_URL},
    {Setting::RecognitionRegion, "recognition_region", TARVELO_DEFAULT_RECOGNITION_REGION},
};

const SettingInfo& infoFor(Setting setting) {
    for (const SettingInfo& info : kSettings) {
        if (info.setting == setting)
            return info;
    }
    // Reached only by a Setting without a row in kSettings, which is undefined behaviour in a
    // release build: add the row together with the enum value.
    Q_UNREACHABLE();
}

} // namespace

QString AppSettings::configFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvelo/Tarvelo.conf");
}

QString AppSettings::key(Setting setting) {
    return QString::fromLatin1(infoFor(setting).key);
}

QString AppSettings::environmentVariable(Setting setting) {
    // Setting::SiteUrl has the key site_url and so the variable TARVELO_SITE_URL.
    return QStringLiteral("TARVELO_") + key(setting).toUpper();
}

QString AppSettings::value(Setting setting) {
    const QByteArray variable = environmentVariable(setting).toLatin1();
    // Asks whether the variable is set, not whether it has text: one set to an empty string still
    // hides the file and the default.
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    const QSettings file(configFile(), QSettings::IniFormat);
    const QVariant stored = file.value(key(setting));
    // Invalid only when the key is absent, so a key present with an empty value also wins over the
    // default.
    if (stored.isValid())
        return stored.toString();
    return QString::fromUtf8(infoFor(setting).defaultValue);
}

QString appVersion() {
    return QStringLiteral(TARVELO_VERSION);
}

} // namespace tarvelo::platform
