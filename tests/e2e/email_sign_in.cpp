/*
 * Signs a test user in by e-mail in two ways, both reading the code from what the fake
 * notification server has logged. signInByEmail works through the panel on screen with pointer and
 * keys, while backendSession calls the API client directly and returns it once the code is
 * verified. Both count the codes already received before asking for another, then wait for the one
 * after them.
 */
#include "tests/e2e/email_sign_in.h"

#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/desktop.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"

#include <gtest/gtest.h>

namespace tarvelo::e2e {

using testing::awaitTask;
using testing::waitUntil;

void signInByEmail(const AccessibleObject& tree, const FakeNotificationServerProcess& notifications,
                   const QString& email) {
    QString why;
    ASSERT_TRUE(clickControl(tree, button(QStringLiteral("Continue with email")), &why))
        << why.toStdString();
    const AccessibleObject address = waitForControl(tree, field(QStringLiteral("Email address")));
    ASSERT_FALSE(address.isNull()) << spokenText(tree).toStdString();
    // Keys go to whatever has the focus, so typing waits until the address field has it.
    ASSERT_TRUE(waitUntil([&] { return address.isFocused(); }, std::chrono::seconds(10)));
    // Taken before Return asks for a code: with one code already logged, sent is 1 and the wait
    // below answers the code at index 1, the new one.
    const qsizetype sent = notifications.signInCodes().size();
    ASSERT_TRUE(typeText(email));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    QString seen;
    ASSERT_TRUE(waitForSpokenText(tree, QStringLiteral("Enter the 6-digit code"), &seen))
        << seen.toStdString();
    const QString received = notifications.waitForSignInCode(sent);
    ASSERT_FALSE(received.isEmpty()) << notifications.output().toStdString();
    const AccessibleObject code = waitForControl(tree, field(QStringLiteral("6-digit code")));
    ASSERT_FALSE(code.isNull()) << spokenText(tree).toStdString();
    ASSERT_TRUE(waitUntil([&] { return code.isFocused(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(typeText(received));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
}

std::unique_ptr<api::TarveloApi> backendSession(const QString& baseUrl,
                                                const FakeNotificationServerProcess& notifications,
                                                const QString& email) {
    auto api = testing::backendClientFor(baseUrl.toStdString());
    const qsizetype sent = notifications.signInCodes().size();
    if (!awaitTask(api->startEmailSignIn(email)))
        return nullptr;
    const QString code = notifications.waitForSignInCode(sent);
    // An empty code means none arrived before the deadline, so there is nothing to verify.
    if (code.isEmpty() || !awaitTask(api->verifyEmailCode(email, code)))
        return nullptr;
    return api;
}

} // namespace tarvelo::e2e
