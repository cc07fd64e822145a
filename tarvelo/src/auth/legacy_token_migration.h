#pragma once

#include "tarvelo_app_core/src/auth/session_store.h"

namespace tarvelo::auth {

// Moves a token that an earlier version left as plain text in `legacyFile` into `store`
// and deletes the file. When storing fails the file stays for the next start; nothing here
// fails towards the caller. Main thread only.
QCoro::Task<void> migrateLegacyToken(app_core::auth::SessionStore& store, QString legacyFile);

} // namespace tarvelo::auth
