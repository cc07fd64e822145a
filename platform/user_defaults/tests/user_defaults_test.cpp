/*
 * Checks that preferences written by one store reach a later one through the file, and that the
 * file is closed to other users.
 */
#include "platform/user_defaults/settings_user_defaults.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using tarvelo::platform::SettingsUserDefaults;

TEST(SettingsUserDefaults, ValuesSurviveANewStoreInAPrivateFile) {
    {
        SettingsUserDefaults defaults;
        EXPECT_FALSE(defaults.boolValue(QStringLiteral("tarvelo.onboardingComplete")));
        defaults.setValue(QStringLiteral("tarvelo.onboardingComplete"), true);
        defaults.setValue(QStringLiteral("tarvelo.shortcut.capture"), QStringLiteral("Alt+E"));
    }
    SettingsUserDefaults reopened;
    // An INI file holds the boolean as the text "true", which boolValue() accepts as well.
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("tarvelo.onboardingComplete")));
    EXPECT_EQ(reopened.value(QStringLiteral("tarvelo.shortcut.capture")).toString(),
              QStringLiteral("Alt+E"));
    // Qt keeps the group's bits in 0x0070 and the others' in 0x0007, so the owner's bits fall
    // outside the mask.
    const QFile::Permissions groupAndOthers(0x00FF);
    EXPECT_FALSE(QFileInfo(SettingsUserDefaults::file()).permissions() & groupAndOthers);
    reopened.remove(QStringLiteral("tarvelo.onboardingComplete"));
    EXPECT_FALSE(
        SettingsUserDefaults().value(QStringLiteral("tarvelo.onboardingComplete")).isValid());
}
