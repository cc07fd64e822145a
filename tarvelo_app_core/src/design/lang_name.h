#pragma once

#include <QString>

namespace tarvelo::app_core::design {

// The name a language is shown under, in that language ("de" → "Deutsch"); the lookup
// ignores case, and a code the table lacks comes back upper-cased ("pt-br" → "PT-BR").
QString langName(const QString& code);

} // namespace tarvelo::app_core::design
