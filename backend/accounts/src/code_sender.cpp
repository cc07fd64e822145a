/*
 * Holds the wording of the sign-in message, shared by the mail and notification senders.
 */
#include "backend/accounts/src/code_sender.h"

namespace tarvelo::backend::accounts {

std::string signInCodeText(const std::string& code) {
    return "Your Tarvelo sign-in code is " + code;
}

} // namespace tarvelo::backend::accounts
