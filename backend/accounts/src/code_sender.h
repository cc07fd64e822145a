#pragma once

#include <string>

namespace tarvelo::backend::accounts {

// Delivers a sign-in code to the person who asked for it. Called from the server's worker
// threads, one code at a time or several at once.
class CodeSender {
public:
    virtual ~CodeSender() = default;
    // False when the code could not be delivered (no notification service, no mail server).
    virtual bool send(const std::string& email, const std::string& code) = 0;
};

// "Your Tarvelo sign-in code is 123456".
std::string signInCodeText(const std::string& code);

} // namespace tarvelo::backend::accounts
