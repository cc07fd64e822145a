/*
 * Runs both URL predicates over one table, so each row fixes the two answers side by side. The
 * loopback rows are where they differ, true for the first and false for the second; the rest pass
 * both or fail both.
 */
#include "platform/secure_web/secure_url.h"

#include <gtest/gtest.h>

using tarvelo::platform::isHttpsUrl;
using tarvelo::platform::isSecureOrLoopbackUrl;

TEST(SecureUrl, OnlyHttpsOrPlainHttpToThisComputerIsTrusted) {
    struct Case {
        const char* url;
        bool secureOrLoopback;
        bool https;
    } cases[] = {
        {"https://api.tarvelo.org", true, true},
        {"https://api.tarvelo.org/v1", true, true},
        {"HTTPS://api.tarvelo.org", true, true},
        {"http://127.0.0.1:8080", true, false},
        {"http://127.9.0.1", true, false},
        {"http://localhost:3000", true, false},
        {"http://[::1]:80", true, false},
        {"http://api.tarvelo.org", false, false},
        {"http://127.0.0.1.example.test", false, false},
        {"ftp://127.0.0.1", false, false},
        {"file:///etc/passwd", false, false},
        {"https://", false, false},
        {"not a url", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // Adds the URL to a failure's message, as the expectations' line numbers are the same for
        // each row. EXPECT_EQ lets the remaining rows run after a failure.
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(isSecureOrLoopbackUrl(url), c.secureOrLoopback);
        EXPECT_EQ(isHttpsUrl(url), c.https);
    }
}
