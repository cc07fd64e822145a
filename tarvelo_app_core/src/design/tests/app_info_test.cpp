/*
 * Checks the version label, the version lookup and the opening of external links, with much weight
 * on the failure paths. The asynchronous calls go through awaitTask before anything is compared,
 * and failures are injected through a lookup function or an opener passed in.
 */
#include "platform/settings/app_settings.h"
#include "platform/url_opener/fake_url_opener.h"
#include "tarvelo_app_core/src/design/app_info.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tarvelo::app_core {
namespace {

using tarvelo::testing::awaitTask;

TEST(AppVersionInfo, LabelAddsTheBuildNumberWhenThereIsOne) {
    EXPECT_EQ((AppVersionInfo{QStringLiteral("1.4.0"), QStringLiteral("27")}).label(),
              QStringLiteral("1.4.0 (27)"));
    EXPECT_EQ((AppVersionInfo{QStringLiteral("1.4.0"), QString()}).label(),
              QStringLiteral("1.4.0"));
}

TEST(AppVersion, ComesFromTheBuild) {
    const auto info = awaitTask(tarveloAppVersion());
    // Two layers: the outer optional comes from awaitTask, the inner one is the lookup's own
    // result. Both are asserted before the dereference below.
    ASSERT_TRUE(info.has_value());
    ASSERT_TRUE(info->has_value());
    EXPECT_EQ((*info)->version, platform::appVersion());
    EXPECT_FALSE((*info)->version.isEmpty());
}

TEST(AppVersion, AFailingLookupGivesNone) {
    // Covers an exception outside std::exception (an int) and a lookup that succeeds with empty
    // fields, which must count as no version too.
    struct Case {
        const char* name;
        AppVersionLookup lookup;
    } cases[] = {
        {"throws", []() -> AppVersionInfo { throw std::runtime_error("no bundle"); }},
        {"throws anything", []() -> AppVersionInfo { throw 7; }},
        {"empty", [] { return AppVersionInfo{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = awaitTask(tarveloAppVersion(c.lookup));
        ASSERT_TRUE(info.has_value());
        EXPECT_FALSE(info->has_value());
    }
}

class ThrowingUrlOpener : public platform::UrlOpener {
public:
    bool openUrl(const QUrl&) override { throw std::runtime_error("no handler"); }
};

TEST(OpenExternal, AsksTheOpenerAndSwallowsEveryFailure) {
    platform::FakeUrlOpener opener;
    const QUrl privacy(QStringLiteral("https://example.org/privacy"));
    EXPECT_TRUE(awaitTask(tarveloOpenExternal(opener, privacy)));
    opener.succeeds = false;
    // The result stays true although the opener now refuses, and the URL still reaches it.
    EXPECT_TRUE(awaitTask(tarveloOpenExternal(opener, QUrl(QStringLiteral("nothing:here")))));
    EXPECT_EQ(opener.opened, (QList<QUrl>{privacy, QUrl(QStringLiteral("nothing:here"))}));

    ThrowingUrlOpener throwing;
    EXPECT_TRUE(awaitTask(tarveloOpenExternal(throwing, privacy)));
}

} // namespace
} // namespace tarvelo::app_core
