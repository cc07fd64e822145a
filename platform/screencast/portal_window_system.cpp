#include "platform/screencast/portal_window_system.h"

#include "platform/screencast/pipewire_frame.h"
#include "platform/screencast/screencast_session.h"

#include <QDebug>
#include <QMutex>
#include <functional>
#include <map>
#include <thread>

namespace tarvelo::platform {
namespace {

// The monitor's one pseudo window.
constexpr quint32 kMonitorWindowId = 1;
// Where the portal is quick (a restored screencast), the frame is too; a dialog may take
// the user a while.
constexpr std::chrono::seconds kFrameTimeout{5};

struct Shot {
    ScreenInfo screen;
    QImage image;
    QPoint pointer; // global
};

class PortalWindowSystem : public WindowSystem {
public:
    PortalWindowSystem(std::shared_ptr<ScreencastPermission> permission,
                       std::chrono::milliseconds timeout)
        : _permission(std::move(permission))
        , _timeout(timeout) {}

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

    std::shared_ptr<ScreencastPermission> _permission;
    std::chrono::milliseconds _timeout;
    QMutex _mutex;
    std::map<std::thread::id, Shot> _shots;
    std::optional<ScreenInfo> _lastScreen;
};

std::optional<Shot> PortalWindowSystem::take() {
    // A connection of this thread's own: the shared session bus object belongs to the main
    // thread, whose loop may be busy.
    const QString name = QStringLiteral("tarvelo-screencast-%1")
                             .arg(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    std::optional<Shot> shot;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        auto started = ScreencastSession::start(bus, _permission->restoreToken(), _timeout);
        if (const auto* failure = std::get_if<PortalFailure>(&started)) {
            qWarning().noquote() << "Tarvelo: screen capture through the desktop portal:"
                                 << failure->message;
            if (failure->kind == PortalFailure::Kind::refused)
                _permission->refuse();
        } else {
            const auto& session = std::get<std::unique_ptr<ScreencastSession>>(started);
            _permission->keep(session->restoreToken());
            const ScreencastStream stream = session->stream();
            const int fd = session->openPipeWireRemote();
            auto frame = fd < 0 ? std::variant<ScreencastFrame, QString>(
                                      QStringLiteral("the portal opened no PipeWire remote"))
                                : readScreencastFrame(fd, stream.node, kFrameTimeout);
            if (const QString* message = std::get_if<QString>(&frame)) {
                qWarning().noquote()
                    << "Tarvelo: screen capture through the desktop portal:" << *message;
            } else {
                const ScreencastFrame& picture = std::get<ScreencastFrame>(frame);
                // The picture may have more pixels than the monitor's logical size (a scaled
                // monitor): the desktop's coordinates here are the picture's pixels, from the
                // monitor's corner.
                Shot taken;
                taken.screen.displayId = stream.node;
                taken.screen.name = QStringLiteral("Monitor %1").arg(stream.node);
                taken.screen.frame = QRect(stream.position, picture.image.size());
                taken.screen.primary = true;
                taken.screen.backingScale =
                    stream.size.width() > 0
                        ? double(picture.image.width()) / double(stream.size.width())
                        : 1.0;
                taken.image = picture.image;
                taken.pointer = stream.position + picture.pointer;
                shot = std::move(taken);
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return shot;
}

} // namespace

std::shared_ptr<WindowSystem>
createPortalWindowSystem(std::shared_ptr<ScreencastPermission> permission,
                         std::chrono::milliseconds timeout) {
    return std::make_shared<PortalWindowSystem>(std::move(permission), timeout);
}

} // namespace tarvelo::platform
