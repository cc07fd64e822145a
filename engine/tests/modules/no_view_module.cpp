#include "engine/module_entry.h"

// A UI module that cannot build its view.
TARVELO_MODULE_ENTRY QWidget* tarvelo_module_create(tarvelo::engine::ModuleHost*) {
    return nullptr;
}
