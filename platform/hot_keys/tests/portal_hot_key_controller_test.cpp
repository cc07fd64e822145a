#include "platform/hot_keys/portal_hot_key_controller.h"

#include <gtest/gtest.h>

using tarvelo::platform::PortalHotKeyController;

namespace {

TEST(PortalHotKeyController, CombinationsAreNamedAsThePortalReadsThem) {
    const struct Case {
        const char* name;
        quint32 keysym;
        quint32 modifiers;
        const char* trigger;
    } cases[] = {
        {"the default capture shortcut", 0x65, 0x8, "ALT+e"},
        {"modifiers in the portal's order", 0xffbe, 0x1 | 0x4, "CTRL+SHIFT+F1"},
        {"the super key and a named key", 0x20, 0x40, "LOGO+space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortalHotKeyController::triggerName(c.keysym, c.modifiers),
                  QString::fromLatin1(c.trigger));
    }
}

TEST(PortalHotKeyController, WithoutThePortalEveryShortcutIsRefused) {
    PortalHotKeyController controller;
    EXPECT_FALSE(controller.available());
    EXPECT_FALSE(controller.registerHotKey(0x65, 0x8, 0, [] {}));
    EXPECT_FALSE(controller.isRegistered());
}

} // namespace
