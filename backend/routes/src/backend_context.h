#pragma once

#include "backend/accounts/src/code_sender.h"
#include "backend/accounts/src/google_id_token.h"
#include "backend/scheduling/src/scheduler.h"
#include "backend/storage/src/clock.h"
#include "backend/storage/src/database.h"
#include "backend/words/src/export_rows.h"

#include <memory>
#include <string>

namespace tarvelo::backend::routes {

// What every route works with. Built once before the server starts and only read by the
// routes afterwards (from any worker thread): the database and the code sender are
// thread-safe, the rest immutable.
struct BackendContext {
    BackendContext(storage::Database& database, accounts::CodeSender& codeSender,
                   storage::Clock now)
        : database(database)
        , codeSender(codeSender)
        , now(std::move(now)) {}

    storage::Database& database;
    accounts::CodeSender& codeSender;
    storage::Clock now;
    scheduling::Scheduler scheduler{};
    // The zone a new account starts in: this machine's.
    std::string timeZone = "UTC";
    // Client ids of the social sign-in providers, from the configuration; empty when not set.
    std::string googleClientId;
    std::string appleClientId;
    // Checks Google's ID tokens; set with googleClientId when the deployment has its keys.
    std::shared_ptr<accounts::GoogleIdTokens> googleIdTokens;
    // The export's definition of a word; the explanation routes set it when a lexicon is open.
    words::DefinitionLookup definitionFor;
};

} // namespace tarvelo::backend::routes
