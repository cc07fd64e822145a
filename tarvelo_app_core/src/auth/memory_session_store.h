#pragma once

#include "tarvelo_app_core/src/auth/session_store.h"

namespace tarvelo::app_core::auth {

// A session store in memory, where no credential store can be reached, and for tests:
// nothing survives the object. Each operation can be made to fail, like a credential store
// that is locked or gone.
class MemorySessionStore : public SessionStore {
public:
    QCoro::Task<std::optional<QString>> loadToken() override;
    QCoro::Task<void> saveToken(QString token) override;
    QCoro::Task<void> clear() override;

    // What is stored, untrimmed.
    const std::optional<QString>& stored() const { return _stored; }
    void setStored(std::optional<QString> text) { _stored = std::move(text); }

    bool failLoad = false;
    bool failSave = false;
    bool failClear = false;

private:
    std::optional<QString> _stored;
};

} // namespace tarvelo::app_core::auth
