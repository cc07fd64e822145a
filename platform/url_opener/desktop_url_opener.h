#pragma once

#include "platform/url_opener/url_opener.h"

namespace tarvelo::platform {

// Through QDesktopServices (xdg-open on Linux desktops).
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace tarvelo::platform
