#pragma once

#include "backend/accounts/src/code_sender.h"

namespace tarvelo::backend::accounts {

// Sends the code as a desktop notification (org.freedesktop.Notifications on the session
// bus), summary "Tarvelo". Needs a QCoreApplication; any thread may call send().
class NotificationCodeSender : public CodeSender {
public:
    bool send(const std::string& email, const std::string& code) override;
};

} // namespace tarvelo::backend::accounts
