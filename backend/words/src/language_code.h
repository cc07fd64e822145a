#pragma once

#include <QString>

namespace tarvelo::backend::words {

// A language tag as the app sends them ("en", "pt-BR"): ASCII letters, digits, "-" and "_",
// 1 to 35 characters.
bool isLanguageCode(const QString& code);

} // namespace tarvelo::backend::words
