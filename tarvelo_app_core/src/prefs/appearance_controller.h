#pragma once

#include "tarvelo_app_core/src/prefs/appearance_mode.h"
#include "tarvelo_app_core/src/prefs/appearance_store.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace tarvelo::app_core {

// Holds the appearance mode that the whole UI and the host follow. Main thread only. Never
// reports an error: an unreadable store gives System, a failed write is ignored and the
// new mode stays in effect.
class AppearanceController : public QObject {
    Q_OBJECT
public:
    // Without a store the mode lives in memory and lasts until the app quits. The store is
    // shared so that a write still running when the controller goes away can finish.
    explicit AppearanceController(std::shared_ptr<AppearanceStore> store = nullptr,
                                  QObject* parent = nullptr);

    // System until load() has finished.
    AppearanceMode mode() const { return _mode; }

    // Reads the store; emits changed() once when done, whether the read worked or not.
    QCoro::Task<void> load();
    // A new mode takes effect and emits changed() at once; the task ends when the store has
    // written it (or failed to). The same mode changes nothing. Never throws.
    QCoro::Task<void> setMode(AppearanceMode mode);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<AppearanceStore> _store;
    AppearanceMode _mode = AppearanceMode::System;
};

} // namespace tarvelo::app_core
