#pragma once

#include <stdexcept>

namespace tarvelo::settings {

// A preference file or its folder could not be read, written or created.
class PreferenceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvelo::settings
