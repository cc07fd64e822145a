/*
 * Turns a feed body into a version and an optional release page, leaving at the first check that
 * fails. Nesting depth is checked before the parser sees the body, then come the JSON syntax, an
 * object at the top and a version string. A bad page is the one fault that still gives a feed.
 */
#include "host_app/update/update_feed.h"

#include "platform/secure_web/secure_url.h"
#include "tarvelo_text_rules/src/json_nesting.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvelo::host_app {

std::optional<UpdateFeed> UpdateFeed::fromJson(const QByteArray& body) {
    if (!text_rules::jsonNestingWithin(std::string_view(body.constData(), body.size())))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString())
        return std::nullopt;
    const QString text = version.toString().trimmed();
    qsizetype suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(text, &suffix);
    // `suffix` is the index where the number ended: "1.4.0" gives 5 of 5 and passes, while
    // "1.4-beta" stops at 3 of 8 and is refused.
    if (number.isNull() || suffix != text.size())
        return std::nullopt;

    UpdateFeed feed{number, text, {}};
    const QJsonValue page = object.value(QLatin1String("page"));
    if (page.isString()) {
        const QUrl url(page.toString(), QUrl::StrictMode);
        if (platform::isHttpsUrl(url))
            feed.releasePage = url;
    }
    return feed;
}

} // namespace tarvelo::host_app
