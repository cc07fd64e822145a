#pragma once

#include "platform/pasteboard/pasteboard.h"

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace tarvelo::platform {

// What the clipboard holds at capture time: its plain text, if any, and whether a change
// that carried plain text was seen within the freshness window.
struct PasteboardText {
    std::optional<QString> text;
    bool fresh = false;

    bool operator==(const PasteboardText&) const = default;
};

// Watches the clipboard so that a capture can tell text the user has just copied from
// text left there long ago. Text already on the clipboard when the monitor is made is never
// fresh until something is copied again. Keeps a reference to `pasteboard`, which must
// outlive it. Main thread only.
class PasteboardMonitor {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kPollInterval{400};
    static constexpr double kFreshnessWindow = 3.0; // seconds

    explicit PasteboardMonitor(Pasteboard& pasteboard,
                               Clock clock = std::chrono::steady_clock::now);

    // Polls every 0.4 s from now on; a second call does nothing.
    void start();
    // One look: a change of the counter is timed now; once the pasteboard's content is of
    // that change and holds plain text, that time is the change time.
    void poll();
    // Polls, then answers the text and whether it changed within `windowSeconds` (3 s when
    // none is given), boundary included. The text comes whether fresh or not. Calling from
    // another thread stops the process.
    PasteboardText currentText(std::optional<double> windowSeconds = std::nullopt);

private:
    Pasteboard& _pasteboard;
    Clock _clock;
    qint64 _lastChangeCount;
    // The newest change whose content was looked at.
    qint64 _settledCount;
    std::chrono::steady_clock::time_point _lastChangeSeenAt;
    // None stands for the distant past.
    std::optional<std::chrono::steady_clock::time_point> _lastChangeAt;
    QTimer _timer;
};

} // namespace tarvelo::platform
