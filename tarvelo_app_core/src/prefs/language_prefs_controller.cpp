#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"

#include "tarvelo_app_core/src/detached_task.h"

#include <QPointer>

namespace tarvelo::app_core {
namespace {

class InMemoryLanguagePrefsStore : public LanguagePrefsStore {
public:
    // A copy: QCoro 0.8 moves from a named lvalue handed to co_return.
    QCoro::Task<LanguagePrefs> read() override { co_return LanguagePrefs(_prefs); }
    QCoro::Task<void> write(LanguagePrefs prefs) override {
        _prefs = std::move(prefs);
        co_return;
    }

private:
    LanguagePrefs _prefs;
};

// Owns a share of the store, so it may outlive the controller.
QCoro::Task<void> writeKeepingStore(std::shared_ptr<LanguagePrefsStore> store,
                                    LanguagePrefs prefs) {
    co_await store->write(std::move(prefs));
}

} // namespace

LanguagePrefsController::LanguagePrefsController(std::shared_ptr<LanguagePrefsStore> store,
                                                 QObject* parent)
    : QObject(parent)
    , _store(store ? std::move(store) : std::make_shared<InMemoryLanguagePrefsStore>()) {}

QCoro::Task<void> LanguagePrefsController::load() {
    QPointer<LanguagePrefsController> self(this);
    const std::shared_ptr<LanguagePrefsStore> store = _store;
    // Preferences that cannot be read are the defaults.
    std::optional<LanguagePrefs> loaded =
        co_await logFailure(store->read(), QStringLiteral("reading the language preferences"));
    if (!self)
        co_return;
    _prefs = loaded ? std::move(*loaded) : LanguagePrefs();
    Q_EMIT changed();
}

void LanguagePrefsController::setAll(const LanguagePrefs& prefs) {
    update(prefs);
}

void LanguagePrefsController::setLearningLanguage(const QString& code) {
    update(_prefs.copyWith(code));
}

void LanguagePrefsController::setExplanationLanguage(const QString& code) {
    update(_prefs.copyWith(std::nullopt, code, false));
}

void LanguagePrefsController::setExplanationFollowsLearning() {
    update(_prefs.copyWith(std::nullopt, std::nullopt, true));
}

void LanguagePrefsController::update(const LanguagePrefs& next) {
    if (next == _prefs)
        return;
    _prefs = next;
    // The write starts before listeners hear of the change, so a listener that changes the
    // preferences again queues its write after this one and the newest value is kept.
    runDetached(writeKeepingStore(_store, next), QStringLiteral("saving the language preferences"));
    Q_EMIT changed();
}

} // namespace tarvelo::app_core
