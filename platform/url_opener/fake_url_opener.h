#pragma once

#include "platform/url_opener/url_opener.h"

#include <QList>

namespace tarvelo::platform {

// Records what was opened; `succeeds` decides the answer.
class FakeUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return succeeds;
    }

    QList<QUrl> opened;
    bool succeeds = true;
};

} // namespace tarvelo::platform
