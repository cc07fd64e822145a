#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QObject>
#include <functional>

namespace tarvelo::app_core::design {

// The palette in effect and its changes. A component takes one when it is made and recolours
// itself on changed(), so no parent hands colours down. Whoever owns it sets it: the UI
// module's palette watch from the appearance, a test directly. Main thread.
class LivePalette : public QObject {
    Q_OBJECT
public:
    explicit LivePalette(const OnboardingPalette& palette = OnboardingPalette::light(),
                         QObject* parent = nullptr);

    const OnboardingPalette& palette() const { return _palette; }
    // Emits changed() at once.
    void setPalette(const OnboardingPalette& palette);

    // Calls `recolour` with the palette after each change, until `receiver` or this goes.
    void follow(QObject* receiver, std::function<void(const OnboardingPalette&)> recolour) const;

Q_SIGNALS:
    void changed();

private:
    OnboardingPalette _palette;
};

} // namespace tarvelo::app_core::design
