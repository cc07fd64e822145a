/*
 * Turns a wall-clock time into a chain of single-shot timer waits. Arming computes the next moment
 * and starts a wait of at most the check interval; each timeout rereads the clock, compares it
 * with that moment, computes the following one and waits again, so the chain runs until it is
 * disarmed.
 */
#include "capture_native/host/plugin/daily_trigger.h"

#include <algorithm>

namespace tarvelo::host {
namespace {

QDateTime at(const QDateTime& zoneOf, QDate date, QTime time) {
    QDateTime moment = zoneOf;
    moment.setDate(date);
    moment.setTime(time);
    return moment;
}

} // namespace

DailyTrigger::DailyTrigger(Clock clock, std::chrono::milliseconds checkInterval)
    : _clock(std::move(clock))
    , _checkInterval(checkInterval) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &DailyTrigger::check);
}

void DailyTrigger::arm(QTime time) {
    _time = time;
    const QDateTime now = _clock();
    _next = nextOccurrence(now, time);
    wait(now);
}

void DailyTrigger::disarm() {
    _time.reset();
    _timer.stop();
}

std::optional<QDateTime> DailyTrigger::nextFire() const {
    if (!_time)
        return std::nullopt;
    return _next;
}

// Strictly later than `now`: at 08:00 sharp, asking for 08:00 gives tomorrow, so a firing cannot
// select its own moment again.
QDateTime DailyTrigger::nextOccurrence(const QDateTime& now, QTime time) {
    if (!now.isValid() || !time.isValid())
        return {};
    for (QDate day = now.date();; day = day.addDays(1)) {
        QDateTime candidate = at(now, day, time);
        // A time the clock skips (summer time starts) is read as the first one after it.
        for (int minutes = 1; !candidate.isValid() && minutes <= 24 * 60; ++minutes)
            candidate = at(now, day, time.addSecs(minutes * 60));
        if (candidate > now)
            return candidate;
    }
}

void DailyTrigger::check() {
    if (!_time)
        return;
    const QDateTime now = _clock();
    const bool due = _next.isValid() && now >= _next;
    // Taken afresh each time, so a clock or time zone change moves the next firing.
    _next = nextOccurrence(now, *_time);
    wait(now);
    // Emitted last, so a slot that disarms or rearms the trigger has the final word.
    if (due)
        Q_EMIT fired();
}

void DailyTrigger::wait(const QDateTime& now) {
    // With a one-minute interval, a moment 20 s away waits 20 s and one 3 h away waits 60 s.
    const qint64 untilNext = _next.isValid() ? now.msecsTo(_next) : _checkInterval.count();
    _timer.start(int(std::clamp<qint64>(untilNext, 0, _checkInterval.count())));
}

} // namespace tarvelo::host
