/*
 * Checks that consent needs a reachable display both when it is given and when it is read back.
 * The first test needs a real DISPLAY.
 */
#include "platform/screen_capture/x11_screen_capture_access.h"
#include "platform/user_defaults/memory_user_defaults.h"

#include <gtest/gtest.h>

using namespace tarvelo::platform;

TEST(X11ScreenCaptureAccess, OnAnX11DisplayTheRequestGrantsAndIsRemembered) {
    MemoryUserDefaults defaults;
    X11ScreenCaptureAccess access(defaults);
    ASSERT_TRUE(x11DisplayReachable()) << "these tests need DISPLAY";

    EXPECT_FALSE(access.preflight());
    EXPECT_TRUE(access.request());
    EXPECT_TRUE(access.preflight());
    // A second object over the same defaults sees the consent, so it is not kept in the object.
    EXPECT_TRUE(X11ScreenCaptureAccess(defaults).preflight());
}

TEST(X11ScreenCaptureAccess, WithoutAnX11DisplayCaptureIsNeverGranted) {
    MemoryUserDefaults defaults;
    X11ScreenCaptureAccess access(defaults, QByteArrayLiteral(":4711"));

    EXPECT_FALSE(access.request());
    EXPECT_FALSE(defaults.value(QLatin1String(kScreenCaptureAllowedKey)).isValid());
    // Consent is written directly here, so only the display check can make preflight() say no.
    defaults.setValue(QLatin1String(kScreenCaptureAllowedKey), true);
    EXPECT_FALSE(access.preflight());
}
