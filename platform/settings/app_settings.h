#pragma once

#include <QString>
#include <optional>

namespace tarvelo::platform {

// The deployment settings: each comes from the environment variable TARVELO_<KEY>
// (TARVELO_API_BASE_URL), else from ~/.config/Tarvelo/Tarvelo.conf (key = value, in
// [General]), else from its compile-time default. Read on each call; cheap.
enum class Setting {
    ApiBaseUrl,           // api_base_url; empty: the backend the host runs on this computer
    GoogleClientId,       // google_client_id
    GoogleServerClientId, // google_server_client_id
    GoogleClientSecret,   // google_client_secret
    PrivacyUrl,           // privacy_url
    SiteUrl,              // site_url
    UpdateFeedUrl,        // update_feed_url
    DictionaryServer,     // dictionary_server (host:port)
    ScreenCaptureHelpUrl, // screen_capture_help_url
    RecognitionRegion,    // recognition_region: "pointer" or "window"
};

class AppSettings {
public:
    // The settings file: <config>/Tarvelo/Tarvelo.conf.
    static QString configFile();
    static QString value(Setting setting);
    // The key in the settings file ("api_base_url"); the environment variable is its
    // upper-case form behind "TARVELO_".
    static QString key(Setting setting);
    static QString environmentVariable(Setting setting);
};

// The app version, from the project version the build was made with.
QString appVersion();

} // namespace tarvelo::platform
