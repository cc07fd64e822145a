#pragma once

#include "capture_native/protocol/export_file_messages.h"

namespace tarvelo::capture_native {

using protocol::SavedExport;

} // namespace tarvelo::capture_native
