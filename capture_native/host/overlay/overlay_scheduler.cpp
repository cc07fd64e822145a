/*
 * Ties each delayed piece of work to a token object of its own, shared by the timer and the
 * returned handle, so that deleting the token calls the work off.
 */
#include "capture_native/host/overlay/overlay_scheduler.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tarvelo::host {
namespace {

// The timer's context object: deleting it cancels the timer.
class TimerWork : public ScheduledWork {
public:
    explicit TimerWork(QObject* token)
        : _token(token) {}
    // The pointer empties itself when the token goes, so a cancel after that deletes null.
    void cancel() override { delete _token.data(); }

private:
    QPointer<QObject> _token;
};

class EventLoopScheduler : public OverlayScheduler {
public:
    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override {
        auto* token = new QObject;
        QTimer::singleShot(delay, Qt::PreciseTimer, token, [token, work = std::move(work)] {
            // Deferred, because the token is the context of the call still running.
            token->deleteLater();
            work();
        });
        return std::make_unique<TimerWork>(token);
    }
};

} // namespace

std::unique_ptr<OverlayScheduler> makeEventLoopScheduler() {
    return std::make_unique<EventLoopScheduler>();
}

} // namespace tarvelo::host
