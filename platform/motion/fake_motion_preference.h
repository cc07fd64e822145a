#pragma once

#include "platform/motion/motion_preference.h"

namespace tarvelo::platform {

// For tests: the preference as set, with changed() on each change.
class FakeMotionPreference : public MotionPreference {
public:
    bool reduceMotion() const override { return _reduce; }
    void setReduceMotion(bool reduce) {
        if (reduce == _reduce)
            return;
        _reduce = reduce;
        Q_EMIT changed();
    }

private:
    bool _reduce = false;
};

} // namespace tarvelo::platform
