#pragma once

#include "platform/file_reveal/file_revealer.h"

#include <QDBusConnection>
#include <QObject>

namespace tarvelo::platform {

// Asks the file manager to select the file (org.freedesktop.FileManager1.ShowItems over
// the session bus); where no file manager answers, opens the file's folder with
// `folderOpener` (xdg-open). Reports the folder shown only when the opener says it opened
// it: its exit code 0, or still running after a few seconds (a handler that stays).
class DesktopFileRevealer : public QObject, public FileRevealer {
    Q_OBJECT
public:
    explicit DesktopFileRevealer(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QString folderOpener = QStringLiteral("xdg-open"));

    void reveal(const QString& path, std::function<void(bool shown)> done) override;

private:
    void openFolder(const QString& path, std::function<void(bool shown)> done);

    QDBusConnection _bus;
    QString _folderOpener;
};

} // namespace tarvelo::platform
