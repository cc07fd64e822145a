/*
 * Runs the dictionary popup against a local DICT server instead of a fake. The client is pointed
 * at the port the server reports, so the server must have started first, and each lookup is
 * followed by a wait until the popup's text changes from its waiting line.
 */
#include "capture_native/host/overlay/dictionary_popup.h"
#include "platform/dictionary/dict_client.h"
#include "tests/support/async_wait.h"
#include "tests/support/local_dictd.h"

#include <gtest/gtest.h>

namespace tarvelo::host {
namespace {

using namespace std::chrono_literals;

// The Dictionary button's popup over the DICT server and dictionaries a fresh computer gets
// from scripts/install-deps: both dictionaries' entries for a word, and a word neither has.
TEST(DictionaryPopupDictdTest, ShowsTheInstalledDictionariesEntries) {
    testing::LocalDictd dictd;
    ASSERT_TRUE(dictd.start()) << dictd.error().toStdString();
    platform::DictClient dictionary(QStringLiteral("127.0.0.1"), dictd.port(), 10s);
    OverlayColours colours(OverlayPalette::light());
    DictionaryPopup popup(nullptr, colours);
    // Whatever replaces the waiting line counts as an answer, an error text too, so the checks
    // after each wait must tell which answer came.
    const auto answered = [&] { return popup.shownText() != QStringLiteral("Looking up…"); };

    popup.lookUp(&dictionary, QStringLiteral("lantern"), QPoint(100, 100));
    ASSERT_TRUE(tarvelo::testing::waitUntil(answered, 20s));
    const QString shown = popup.shownText();
    EXPECT_TRUE(
        shown.contains(QStringLiteral("The Collaborative International Dictionary of English")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Something inclosing a light")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("WordNet"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("light in a transparent protective case")))
        << shown.toStdString();

    // The same popup is used again, so the wait relies on lookUp() putting the waiting line back
    // before it returns. Otherwise the text for "lantern" would end the wait at once.
    popup.lookUp(&dictionary, QStringLiteral("qzxvbnq"), QPoint(100, 100));
    ASSERT_TRUE(tarvelo::testing::waitUntil(answered, 20s));
    EXPECT_EQ(popup.shownText(), QStringLiteral("No entry for “qzxvbnq”."));
}

} // namespace
} // namespace tarvelo::host
