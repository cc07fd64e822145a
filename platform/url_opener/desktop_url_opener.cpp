/*
 * Hands a URL to the desktop's handler and returns its verdict; a refusal also leaves a warning in
 * the log.
 */
#include "platform/url_opener/desktop_url_opener.h"

#include <QDebug>
#include <QDesktopServices>

namespace tarvelo::platform {

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        qWarning().noquote() << "Tarvelo: no handler opened" << url.toDisplayString();
    return opened;
}

} // namespace tarvelo::platform
