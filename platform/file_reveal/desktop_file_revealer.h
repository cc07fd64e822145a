#pragma once

#include "platform/file_reveal/file_revealer.h"
#include "platform/url_opener/url_opener.h"

#include <QDBusConnection>
#include <QObject>

namespace tarvelo::platform {

// Asks the file manager to select the file (org.freedesktop.FileManager1.ShowItems over
// the session bus); where no file manager answers, opens the file's folder through the URL
// opener. Reports the folder shown when the opener took it. `opener` must outlive it.
class DesktopFileRevealer : public QObject, public FileRevealer {
    Q_OBJECT
public:
    explicit DesktopFileRevealer(UrlOpener& opener,
                                 QDBusConnection bus = QDBusConnection::sessionBus());

    void reveal(const QString& path, std::function<void(bool shown)> done) override;

private:
    bool openFolder(const QString& path);

    UrlOpener& _opener;
    QDBusConnection _bus;
};

} // namespace tarvelo::platform
