#pragma once

#include <cstdint>
#include <string>

namespace tarvelo::app_core::anki {

// Fixed identities of what every exported deck holds, so a repeated export lands in the
// same note type and deck.
inline constexpr std::int64_t kNoteTypeId = 1718384000001;
inline constexpr std::int64_t kDeckId = 1718384000002;
inline constexpr std::int64_t kDefaultDeckId = 1;
inline constexpr std::int64_t kCollectionCreated = 1411124400;
inline constexpr std::int64_t kSchemaVersion = 11;

// The JSON texts of the collection row, keys in the order the format lists them, without
// spaces. `nowSec` is the export time in seconds. Pure; safe on any thread.
std::string collectionConf();
std::string collectionNoteTypes(std::int64_t nowSec);
std::string collectionDecks(std::int64_t nowSec);
std::string collectionDeckOptions();

} // namespace tarvelo::app_core::anki
