#pragma once

#include <stdexcept>
#include <string>

namespace tarvelo::backend::http {

// A request the backend refuses: thrown anywhere below a route, answered as
// {"error": code, "detail": detail} with `status`.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, std::string code, std::string detail = {})
        : std::runtime_error(code)
        , _status(status)
        , _code(std::move(code))
        , _detail(std::move(detail)) {}

    int status() const { return _status; }
    const std::string& code() const { return _code; }
    const std::string& detail() const { return _detail; }

private:
    int _status;
    std::string _code;
    std::string _detail;
};

} // namespace tarvelo::backend::http
