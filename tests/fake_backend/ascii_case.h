#pragma once

#include <cctype>
#include <string>

namespace tarvelo::fake_backend {

// Header names and e-mail addresses compare without regard to ASCII case.
inline std::string asciiLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace tarvelo::fake_backend
