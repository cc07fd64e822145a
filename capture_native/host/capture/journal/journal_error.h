#pragma once

#include <system_error>

namespace tarvelo::host {

// Failures of the journal's own making; the file calls fail with the system's errno codes.
enum class JournalError {
    // The file, or the folder that holds it, could not be forced to the storage device.
    fsyncFailed = 1,
};

const std::error_category& journalErrorCategory();
std::error_code make_error_code(JournalError error);

} // namespace tarvelo::host

template <> struct std::is_error_code_enum<tarvelo::host::JournalError> : std::true_type {};
