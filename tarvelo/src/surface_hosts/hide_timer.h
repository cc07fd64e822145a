#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace tarvelo {

// The clock a snack bar goes away by. Main thread.
class HideTimer {
public:
    virtual ~HideTimer() = default;
    // Calls `expired` once `after` has passed, in place of whatever was started before.
    virtual void start(std::chrono::milliseconds after, std::function<void()> expired) = 0;
    virtual void stop() = 0;
    // The time left; none when nothing runs.
    virtual std::optional<std::chrono::milliseconds> remaining() const = 0;
};

// Real time, from a single-shot QTimer; `expired` runs on a later turn of the event loop.
class QtHideTimer : public HideTimer {
public:
    QtHideTimer();

    void start(std::chrono::milliseconds after, std::function<void()> expired) override;
    void stop() override { _timer.stop(); }
    std::optional<std::chrono::milliseconds> remaining() const override;

private:
    QTimer _timer;
    std::function<void()> _expired;
};

} // namespace tarvelo
