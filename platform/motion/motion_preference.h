#pragma once

#include <QObject>

namespace tarvelo::platform {

// Whether the desktop asks applications to keep animations to a minimum. Main thread.
class MotionPreference : public QObject {
    Q_OBJECT
public:
    ~MotionPreference() override = default;

    virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace tarvelo::platform
