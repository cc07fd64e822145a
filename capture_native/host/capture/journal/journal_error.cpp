/*
 * Lets the journal's own failures travel as std::error_code beside errno values: make_error_code
 * pairs the enum's number with a category that turns it back into text.
 */
#include "capture_native/host/capture/journal/journal_error.h"

#include <string>

namespace tarvelo::host {
namespace {

class JournalErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "capture journal"; }
    std::string message(int value) const override {
        switch (static_cast<JournalError>(value)) {
        case JournalError::fsyncFailed:
            return "the journal could not be synced to the disk";
        }
        return "unknown journal error";
    }
};

} // namespace

const std::error_category& journalErrorCategory() {
    // Error categories are compared by address, so every code must refer to this one instance.
    static const JournalErrorCategory category;
    return category;
}

std::error_code make_error_code(JournalError error) {
    return {static_cast<int>(error), journalErrorCategory()};
}

} // namespace tarvelo::host
