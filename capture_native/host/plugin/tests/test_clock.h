#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <memory>

namespace tarvelo::host::testing {

// A wall clock that starts at a chosen moment and then runs in real time, so real timers
// reach a chosen time of day within a moment.
class TestClock {
public:
    explicit TestClock(const QDateTime& start) { setNow(start); }

    void setNow(const QDateTime& now) {
        _state->start = now;
        _state->elapsed.start();
    }
    std::function<QDateTime()> clock() const {
        return [state = _state] { return state->start.addMSecs(state->elapsed.elapsed()); };
    }

    static QDateTime berlin(int year, int month, int day, int hour, int minute, int second = 0,
                            int ms = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms),
                         QTimeZone("Europe/Berlin"));
    }

private:
    struct State {
        QDateTime start;
        QElapsedTimer elapsed;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace tarvelo::host::testing
