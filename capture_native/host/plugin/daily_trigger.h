#pragma once

#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace tarvelo::host {

// Fires once a day at a wall-clock time while the process runs. The clock is read again at
// least every `checkInterval`, so a changed clock or time zone, or a wake from sleep, is seen
// within one interval; a time passed while the machine slept fires once on waking. Main thread.
class DailyTrigger : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit DailyTrigger(Clock clock = &QDateTime::currentDateTime,
                          std::chrono::milliseconds checkInterval = std::chrono::minutes(1));

    // Fires every day at `time` in the clock's time zone, from now on; replaces any earlier
    // time.
    void arm(QTime time);
    void disarm();
    // When it fires next; none while disarmed.
    std::optional<QDateTime> nextFire() const;

    // The first moment after `now` at which its clock shows `time`; on a day that skips
    // that time, the moment the clock jumps past it.
    static QDateTime nextOccurrence(const QDateTime& now, QTime time);

Q_SIGNALS:
    void fired();

private:
    void check();
    void wait(const QDateTime& now);

    Clock _clock;
    std::chrono::milliseconds _checkInterval;
    QTimer _timer;
    std::optional<QTime> _time;
    QDateTime _next;
};

} // namespace tarvelo::host
