#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

namespace tarvelo::host_app {

// The update feed's answer: {"version": "1.4.0", "page": "https://..."}.
struct UpdateFeed {
    QVersionNumber version;
    // The version as the feed wrote it, for the user.
    QString versionText;
    // The release page; empty unless the feed gave an https address.
    QUrl releasePage;

    // Reads a feed body: a JSON object whose "version" is a whole dotted version number
    // ("1.4", "1.4.0"). A missing, foreign or non-https "page" leaves `releasePage`
    // empty. Answers none for anything else. Pure.
    static std::optional<UpdateFeed> fromJson(const QByteArray& body);
};

} // namespace tarvelo::host_app
