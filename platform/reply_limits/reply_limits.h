#pragma once

#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QNetworkReply;

namespace tarvelo::platform {

// Holds one network reply to a time limit and an answer size limit: past either, the reply
// is aborted (it then finishes with an error) and overrun() says which limit it passed.
// Attach it right after the request is sent; copies share the verdict. Main thread.
class ReplyLimits {
public:
    ReplyLimits(QNetworkReply* reply, std::chrono::milliseconds time, qint64 bytes);

    // Nothing while the reply kept to both limits; else "took longer than 30 s" or
    // "answered more than 8388608 bytes".
    std::optional<std::string> overrun() const { return *_overrun; }

private:
    std::shared_ptr<std::optional<std::string>> _overrun;
};

} // namespace tarvelo::platform
