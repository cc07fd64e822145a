#pragma once

#include "backend/storage/src/migrations.h"

#include <vector>

namespace tarvelo::backend::storage {

// The backend's schema, oldest step first. A released step is never edited: changes come as
// a new step.
const std::vector<Migration>& backendMigrations();

} // namespace tarvelo::backend::storage
