#include "platform/screencast/portal_window_system.h"

#include "platform/screencast/live_screencast.h"
#include "platform/screencast/screencast_session.h"

#include <QDebug>
#include <QMutex>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tarvelo::platform {
namespace {

// The monitor's one pseudo window.
constexpr quint32 kMonitorWindowId = 1;
// Where the portal is quick (a restored screencast), the first frame is too; a dialog may
// take the user a while.
constexpr std::chrono::seconds kFrameTimeout{5};
// Captures come in runs while a page is read: the screencast stays on this long after one,
// so the next has the picture at once.
constexpr std::chrono::seconds kWarmFor{20};

// A pointer's move reaches the stream with the compositor's next frame: a move just before
// the trigger is waited for this long.
constexpr std::chrono::milliseconds kPointerInFlight{100};

using Clock = std::chrono::steady_clock;

struct Shot {
    ScreenInfo screen;
    QImage image;
    QPoint pointer; // global
};

// A screencast running between captures.
struct Warm {
    std::unique_ptr<ScreencastSession> session;
    std::unique_ptr<LiveScreencast> stream;
    Clock::time_point lastUse;
};

// The picture may have more pixels than the monitor's logical size (a scaled monitor): the
// desktop's coordinates here are the picture's pixels, from the monitor's corner.
Shot shotOf(const ScreencastStream& stream, const ScreencastFrame& frame) {
    Shot shot;
    shot.screen.displayId = stream.node;
    shot.screen.name = QStringLiteral("Monitor %1").arg(stream.node);
    shot.screen.frame = QRect(stream.position, frame.image.size());
    shot.screen.primary = true;
    shot.screen.backingScale =
        stream.size.width() > 0 ? double(frame.image.width()) / double(stream.size.width()) : 1.0;
    shot.image = frame.image;
    shot.pointer = stream.position + frame.pointer;
    return shot;
}

class PortalWindowSystem : public WindowSystem {
public:
    PortalWindowSystem(std::shared_ptr<ScreencastPermission> permission,
                       std::chrono::milliseconds timeout)
        : _permission(std::move(permission))
        , _timeout(timeout)
        , _busName(QStringLiteral("tarvelo-screencast-%1").arg(quintptr(this)))
        , _closer([this] { closeWhenIdle(); }) {}

    ~PortalWindowSystem() override {
        {
            const std::lock_guard lock(_warmMutex);
            _stopping = true;
            _warm.reset();
        }
        _idle.notify_all();
        _closer.join();
        QDBusConnection::disconnectFromBus(_busName);
    }

    bool pointerNeedsPicture() const override { return true; }

    std::optional<QPoint> pointer() override {
        std::optional<Shot> shot = take();
        const QMutexLocker lock(&_mutex);
        if (!shot) {
            _shots.erase(std::this_thread::get_id());
            return std::nullopt;
        }
        const QPoint pointer = shot->pointer;
        _lastScreen = shot->screen;
        _shots[std::this_thread::get_id()] = std::move(*shot);
        return pointer;
    }

    std::vector<ScreenInfo> screens() override {
        const QMutexLocker lock(&_mutex);
        const auto found = _shots.find(std::this_thread::get_id());
        if (found != _shots.end())
            return {found->second.screen};
        if (_lastScreen)
            return {*_lastScreen};
        return {};
    }

    std::optional<std::vector<WindowDescription>> windowsFrontToBack() override {
        const QMutexLocker lock(&_mutex);
        const auto found = _shots.find(std::this_thread::get_id());
        if (found == _shots.end())
            return std::nullopt;
        WindowDescription monitor;
        monitor.id = kMonitorWindowId;
        monitor.frame = found->second.screen.frame;
        monitor.viewable = true;
        return std::vector<WindowDescription>{monitor};
    }

    std::optional<WindowImage> grabWindow(const WindowDescription& window) override {
        const QMutexLocker lock(&_mutex);
        const auto found = _shots.find(std::this_thread::get_id());
        if (found == _shots.end() || window.id != kMonitorWindowId)
            return std::nullopt;
        WindowImage grabbed{found->second.image, found->second.screen.frame, true};
        _shots.erase(found);
        return grabbed;
    }

    // Nothing is known above the monitor: the picture shows what the user sees.
    std::optional<std::vector<QRect>> framesAbove(const WindowDescription&) override {
        return std::vector<QRect>{};
    }

private:
    std::optional<Shot> take();
    std::unique_ptr<Warm> startScreencast();
    void closeWhenIdle();

    std::shared_ptr<ScreencastPermission> _permission;
    std::chrono::milliseconds _timeout;
    // The connection of the portal's calls, any thread's.
    const QString _busName;

    // The shot each capture's thread took, for its later calls.
    QMutex _mutex;
    std::map<std::thread::id, Shot> _shots;
    std::optional<ScreenInfo> _lastScreen;

    std::mutex _warmMutex;
    std::condition_variable _idle;
    std::unique_ptr<Warm> _warm;
    bool _stopping = false;
    std::thread _closer;
};

std::optional<Shot> PortalWindowSystem::take() {
    std::lock_guard lock(_warmMutex);
    if (_warm) {
        if (const auto frame = _warm->stream->latest(kPointerInFlight)) {
            _warm->lastUse = Clock::now();
            return shotOf(_warm->session->stream(), *frame);
        }
        _warm.reset(); // the user stopped sharing, or the stream broke: start afresh
    }
    _warm = startScreencast();
    if (!_warm)
        return std::nullopt;
    _idle.notify_all();
    return shotOf(_warm->session->stream(), *_warm->stream->latest());
}

std::unique_ptr<Warm> PortalWindowSystem::startScreencast() {
    const auto fail = [](const QString& message) {
        qWarning().noquote() << "Tarvelo: screen capture through the desktop portal:" << message;
        return nullptr;
    };
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, _busName);
    auto started = ScreencastSession::start(bus, _permission->restoreToken(), _timeout);
    if (const auto* failure = std::get_if<PortalFailure>(&started)) {
        if (failure->kind == PortalFailure::Kind::refused)
            _permission->refuse();
        return fail(failure->message);
    }
    auto warm = std::make_unique<Warm>();
    warm->session = std::move(std::get<std::unique_ptr<ScreencastSession>>(started));
    _permission->keep(warm->session->restoreToken());
    const int fd = warm->session->openPipeWireRemote();
    if (fd < 0)
        return fail(QStringLiteral("the portal opened no PipeWire remote"));
    auto stream = LiveScreencast::start(fd, warm->session->stream().node, kFrameTimeout);
    if (const QString* message = std::get_if<QString>(&stream))
        return fail(*message);
    warm->stream = std::move(std::get<std::unique_ptr<LiveScreencast>>(stream));
    warm->lastUse = Clock::now();
    return warm;
}

// Runs on a thread of its own: ends the screencast once no capture used it for a while.
void PortalWindowSystem::closeWhenIdle() {
    std::unique_lock lock(_warmMutex);
    while (!_stopping) {
        if (!_warm) {
            _idle.wait(lock);
            continue;
        }
        _idle.wait_until(lock, _warm->lastUse + kWarmFor);
        if (_warm && Clock::now() >= _warm->lastUse + kWarmFor) {
            std::unique_ptr<Warm> idle = std::move(_warm);
            lock.unlock();
            idle.reset(); // closes the session: a call on the bus
            lock.lock();
        }
    }
}

} // namespace

std::shared_ptr<WindowSystem>
createPortalWindowSystem(std::shared_ptr<ScreencastPermission> permission,
                         std::chrono::milliseconds timeout) {
    return std::make_shared<PortalWindowSystem>(std::move(permission), timeout);
}

} // namespace tarvelo::platform
