#pragma once

#include "capture_native/protocol/appearance_mode.h"

namespace tarvelo::app_core {

// The mode and its words are the channel's: the host reads the same words.
using capture_native::protocol::AppearanceMode;
using capture_native::protocol::appearanceModeFromName;
using capture_native::protocol::appearanceModeName;

} // namespace tarvelo::app_core
