#pragma once

#include "engine/module_host.h"

class QWidget;

// The one function a UI module exports. It builds the module's root view over `host`; the
// caller owns the view and destroys it before the host. Answers nullptr when it cannot.
extern "C" {
using TarveloModuleCreate = QWidget* (*)(tarvelo::engine::ModuleHost* host);
}

#define TARVELO_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace tarvelo::engine {
inline constexpr char kModuleEntrySymbol[] = "tarvelo_module_create";
}
