#pragma once

#include "tarvelo_api/src/client.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/host_process.h"

#include <QString>
#include <memory>

namespace tarvelo::e2e {

// Signs in by e-mail from a sign-in panel shown in `tree`: the pointer picks the e-mail way,
// the keyboard does the rest (the address, Return, the code the backend sent as a desktop
// notification, Return). Fails the test where a step fails.
void signInByEmail(const AccessibleObject& tree, const FakeNotificationServerProcess& notifications,
                   const QString& email);

// A session of the test's own on `email`'s account at the backend at `baseUrl`, through the
// app's client, to read what the backend holds; none when the sign-in failed.
std::unique_ptr<api::TarveloApi> backendSession(const QString& baseUrl,
                                                const FakeNotificationServerProcess& notifications,
                                                const QString& email);

} // namespace tarvelo::e2e
