#pragma once

#include "platform/status_tray/status_tray.h"

namespace tarvelo::platform {

// A tray for tests: available or not as told, remembers what it shows, clicked on demand.
class FakeStatusTray : public StatusTray {
    Q_OBJECT
public:
    explicit FakeStatusTray(bool available = true)
        : _available(available) {}

    bool isAvailable() const override { return _available; }
    void show(const QIcon& icon, const QString& toolTip) override {
        shownIcon = icon;
        shownToolTip = toolTip;
        ++showCount;
    }
    std::optional<QRect> iconGeometry() const override { return geometry; }

    void click() { Q_EMIT clicked(); }

    QIcon shownIcon;
    QString shownToolTip;
    int showCount = 0;
    std::optional<QRect> geometry;

private:
    bool _available;
};

} // namespace tarvelo::platform
