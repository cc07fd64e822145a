#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace tarvelo::api {

// Query parameters in the order they go out.
using Query = std::vector<std::pair<QString, QString>>;

namespace url_building {

// The base URL setting with at most one trailing "/" removed.
QString normalizeBaseUrl(QString setting);

// `baseUrl` + `path`, where `path` may carry a query of its own; `query` entries replace
// the path's values of the same key and follow them. Components are percent-encoded as
// UTF-8 with a space as "+".
QString buildUrl(const QString& baseUrl, const QString& path, const Query& query);

// A query component: letters, digits and "-._~" stay, a space becomes "+", the rest %XX.
QString encodeQueryComponent(const QString& text);

// An identifier as exactly one path segment, so that "../account" or "a/b" cannot turn one
// call into another. Identifiers of letters, digits, "-", "_", "~" and "." are unchanged;
// an empty identifier, "." and ".." throw std::invalid_argument.
QString pathSegment(const QString& identifier);

} // namespace url_building
} // namespace tarvelo::api
