#include "platform/file_reveal/desktop_file_revealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace tarvelo::platform {

DesktopFileRevealer::DesktopFileRevealer(UrlOpener& opener, QDBusConnection bus)
    : _opener(opener)
    , _bus(std::move(bus)) {}

void DesktopFileRevealer::reveal(const QString& path, std::function<void(bool shown)> done) {
    if (!_bus.isConnected()) {
        done(openFolder(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                done(!finished->isError() || openFolder(path));
            });
}

bool DesktopFileRevealer::openFolder(const QString& path) {
    return _opener.openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace tarvelo::platform
