#include "engine/module_entry.h"
#include "tarvelo/src/placeholder_view.h"

TARVELO_MODULE_ENTRY QWidget* tarvelo_module_create(tarvelo::engine::ModuleHost* host) {
    if (!host)
        return nullptr;
    return new tarvelo::app::PlaceholderView(*host);
}
