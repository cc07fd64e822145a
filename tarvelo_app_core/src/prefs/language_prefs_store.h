#pragma once

#include "tarvelo_app_core/src/prefs/language_prefs.h"

#include <QCoroTask>

namespace tarvelo::app_core {

// Keeps the language preferences across restarts. Main thread only. Either call may fail by
// throwing; the controller then falls back to the defaults or ignores the failed write.
// Writes reach the store in call order and must be kept in that order.
class LanguagePrefsStore {
public:
    virtual ~LanguagePrefsStore() = default;

    virtual QCoro::Task<LanguagePrefs> read() = 0;
    virtual QCoro::Task<void> write(LanguagePrefs prefs) = 0;
};

} // namespace tarvelo::app_core
