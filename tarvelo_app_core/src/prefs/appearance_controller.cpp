#include "tarvelo_app_core/src/prefs/appearance_controller.h"

#include "tarvelo_app_core/src/detached_task.h"

#include <QPointer>

namespace tarvelo::app_core {
namespace {

class InMemoryAppearanceStore : public AppearanceStore {
public:
    QCoro::Task<AppearanceMode> read() override { co_return _mode; }
    QCoro::Task<void> write(AppearanceMode mode) override {
        _mode = mode;
        co_return;
    }

private:
    AppearanceMode _mode = AppearanceMode::System;
};

// Owns a share of the store, so it may outlive the controller; never ends in an exception.
QCoro::Task<void> writeQuietly(std::shared_ptr<AppearanceStore> store, AppearanceMode mode) {
    co_await logFailure(store->write(mode), QStringLiteral("saving the appearance"));
}

} // namespace

AppearanceController::AppearanceController(std::shared_ptr<AppearanceStore> store, QObject* parent)
    : QObject(parent)
    , _store(store ? std::move(store) : std::make_shared<InMemoryAppearanceStore>()) {}

QCoro::Task<void> AppearanceController::load() {
    QPointer<AppearanceController> self(this);
    const std::shared_ptr<AppearanceStore> store = _store;
    // An appearance that cannot be read follows the system.
    const std::optional<AppearanceMode> loaded =
        co_await logFailure(store->read(), QStringLiteral("reading the appearance"));
    if (!self)
        co_return;
    _mode = loaded.value_or(AppearanceMode::System);
    Q_EMIT changed();
}

QCoro::Task<void> AppearanceController::setMode(AppearanceMode mode) {
    if (mode == _mode)
        co_return;
    _mode = mode;
    // The write starts before listeners hear of the change, so a listener that sets another
    // mode queues its write after this one and the newest mode is kept.
    QCoro::Task<void> writing = writeQuietly(_store, mode);
    Q_EMIT changed();
    co_await std::move(writing);
}

} // namespace tarvelo::app_core
