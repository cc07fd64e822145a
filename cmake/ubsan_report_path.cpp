// Linked into every program of a sanitized build. GCC's UBSan runtime, loaded beside
// AddressSanitizer, leaves its reports on standard error whatever UBSAN_OPTIONS says, so a
// report from a program a test starts would go unseen. This points the runtime's own report
// file at the log_path of UBSAN_OPTIONS, where scripts/test looks for reports.
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

const bool kReportPathSet = [] {
    const char* options = std::getenv("UBSAN_OPTIONS");
    void* runtime = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!options || !runtime)
        return false;
    const auto setReportPath =
        reinterpret_cast<void (*)(const char*)>(dlsym(runtime, "__sanitizer_set_report_path"));
    const std::string text = std::string(":") + options;
    const std::string key = ":log_path=";
    const std::size_t at = text.find(key);
    if (!setReportPath || at == std::string::npos)
        return false;
    const std::size_t from = at + key.size();
    setReportPath(text.substr(from, text.find(':', from) - from).c_str());
    return true;
}();

} // namespace
