/*
 * Builds request URLs from a base address, a path and query pairs. Identifiers go through
 * pathSegment before they are joined into a path; buildUrl then appends the path to the base and
 * encodes the query itself, so its pairs must arrive unencoded. Both encoders share percentEncode
 * and differ only in how they write a space.
 */
#include "tarvelo_api/src/url_building.h"

#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace tarvelo::api::url_building {
namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Works on UTF-8 bytes, so one character can give several escapes: "é" is the bytes C3 A9 and
// becomes "%C3%A9". A space becomes "+" in a query and "%20" in a path.
QString percentEncode(const QString& text, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // Bytes from 0x80 up are negative where char is signed, and shifting them would index
        // before the start of kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(c)) {
            out += QLatin1Char(c);
        } else if (spaceAsPlus && c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[byte >> 4]);
            out += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return out;
}

QString decodeQueryComponent(QString text) {
    // Must come before the percent-decoding: "a+b%2Bc" gives "a b+c", while the other order would
    // turn the escaped plus into a space as well.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

// Removes one trailing slash, so that joining a path such as "/words" does not double it.
QString normalizeBaseUrl(QString setting) {
    if (setting.endsWith(QLatin1Char('/')))
        setting.chop(1);
    return setting;
}

QString encodeQueryComponent(const QString& text) {
    return percentEncode(text, true);
}

QString pathSegment(const QString& identifier) {
    // URL parsers resolve "." and ".." even when percent-encoded, so no spelling of them
    // stays a segment; no backend identifier looks like that.
    if (identifier.isEmpty() || identifier == QLatin1String(".") ||
        identifier == QLatin1String(".."))
        throw std::invalid_argument("\"" + identifier.toStdString() +
                                    "\" is not a valid identifier");
    // A slash inside the identifier is escaped too, so "a/b" becomes "a%2Fb" and remains one
    // segment.
    return percentEncode(identifier, false);
}

// Without query pairs the joined text is returned untouched, including a query the path already
// has. Otherwise the two queries are merged: "/a?x=1&y=2" with x=3 and z=4 gives "/a?x=3&y=2&z=4".
QString buildUrl(const QString& baseUrl, const QString& path, const Query& query) {
    const QString joined = baseUrl + path;
    if (query.empty())
        return joined;

    const qsizetype mark = joined.indexOf(QLatin1Char('?'));
    const QString prefix = mark < 0 ? joined : joined.left(mark);
    Query merged;
    // A repeated key keeps its first position and takes the latest value, so each key appears once
    // and `query` wins over the path.
    const auto put = [&merged](const QString& key, const QString& value) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const auto& p) { return p.first == key; });
        if (same != merged.end())
            same->second = value;
        else
            merged.emplace_back(key, value);
    };
    if (mark >= 0) {
        const QStringList pairs = joined.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        for (const QString& pair : pairs) {
            // Splits at the first "=" only: "k=b=c" has the value "b=c". A key without "=" gets an
            // empty value and is written back as "key=".
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QString key = decodeQueryComponent(equals < 0 ? pair : pair.left(equals));
            const QString value =
                equals < 0 ? QString() : decodeQueryComponent(pair.mid(equals + 1));
            put(key, value);
        }
    }
    for (const auto& [key, value] : query)
        put(key, value);

    QStringList encoded;
    for (const auto& [key, value] : merged)
        encoded << encodeQueryComponent(key) + QLatin1Char('=') + encodeQueryComponent(value);
    return prefix + QLatin1Char('?') + encoded.join(QLatin1Char('&'));
}

} // namespace tarvelo::api::url_building
