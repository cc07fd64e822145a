#pragma once

#include "tarvelo_app_core/src/prefs/appearance_mode.h"

#include <QCoroTask>

namespace tarvelo::app_core {

// Keeps the appearance mode across restarts. Main thread only. Either call may fail by
// throwing; the controller then falls back to System or ignores the failed write. Writes
// reach the store in call order and must be kept in that order.
class AppearanceStore {
public:
    virtual ~AppearanceStore() = default;

    virtual QCoro::Task<AppearanceMode> read() = 0;
    virtual QCoro::Task<void> write(AppearanceMode mode) = 0;
};

} // namespace tarvelo::app_core
