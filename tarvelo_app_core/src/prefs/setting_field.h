#pragma once

namespace tarvelo::app_core {

// The account settings that the settings screen saves one field at a time.
enum class SettingField { Explanation, Learning, ReminderEnabled, ReminderTime };

// Where the save of one such field stands.
enum class SaveStatus { Saving, Queued, Failed };

} // namespace tarvelo::app_core
