#pragma once

#include "backend/accounts/src/code_sender.h"

#include <string>

namespace tarvelo::backend::accounts {

// Where and as whom the codes are mailed.
struct SmtpSettings {
    // The relay: "smtp://host:port" (STARTTLS when the relay offers it) or "smtps://host:port".
    std::string url;
    // Sign-in at the relay; with a user set, the mail goes only over TLS, so the password
    // never crosses the network in the clear.
    std::string user;
    std::string password;
    // The sender's address ("From").
    std::string from;
};

// Mails the code through libcurl to the configured relay, one connection per code. Any
// thread may call send().
class SmtpCodeSender : public CodeSender {
public:
    explicit SmtpCodeSender(SmtpSettings settings);
    bool send(const std::string& email, const std::string& code) override;

private:
    const SmtpSettings _settings;
};

// The message as sent: headers, a blank line, the body, lines ended by CRLF.
std::string signInMail(const std::string& from, const std::string& to, const std::string& code);

} // namespace tarvelo::backend::accounts
