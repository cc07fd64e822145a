#pragma once

#include <QUrl>

namespace tarvelo::platform {

// Opens a URL in the user's preferred handler (browser, file manager). Main thread.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no handler took the URL.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace tarvelo::platform
