#pragma once

#include <QObject>

namespace tarvelo::platform {

enum class AppearanceMode { System, Light, Dark };

// The whole application's appearance: follow the desktop, or force light or dark. Main
// thread.
class Appearance : public QObject {
    Q_OBJECT
public:
    ~Appearance() override = default;

    // Takes effect at once for every window of the process.
    virtual void apply(AppearanceMode mode) = 0;
    virtual AppearanceMode mode() const = 0;
    // The appearance in effect now, after following the desktop where the mode says so.
    virtual bool isDark() const = 0;

Q_SIGNALS:
    // The effective appearance may have changed (a new mode, or the desktop's preference).
    void changed();
};

} // namespace tarvelo::platform
