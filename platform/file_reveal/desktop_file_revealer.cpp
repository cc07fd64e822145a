#include "platform/file_reveal/desktop_file_revealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace tarvelo::platform {

DesktopFileRevealer::DesktopFileRevealer(UrlOpener& opener, QDBusConnection bus)
    : _opener(opener)
    , _bus(std::move(bus)) {}

void DesktopFileRevealer::reveal(const QString& path) {
    if (!_bus.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError())
                    openFolder(path);
            });
}

void DesktopFileRevealer::openFolder(const QString& path) {
    _opener.openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace tarvelo::platform
