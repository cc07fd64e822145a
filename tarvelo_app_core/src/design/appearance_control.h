#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/prefs/appearance_mode.h"

#include <QWidget>
#include <array>
#include <functional>

namespace tarvelo::app_core::design {

class AppearanceSegment;

// The System / Light / Dark switch. Shows the mode it is given and forwards a tap on
// another segment to `onChange`; the selection moves when the owner passes the new mode
// back through setMode().
class AppearanceControl : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(AppearanceMode)>;

    AppearanceControl(const LivePalette& palette, AppearanceMode current, OnChange onChange,
                      QWidget* parent = nullptr);
    ~AppearanceControl() override;

    void setMode(AppearanceMode current);
    AppearanceMode mode() const { return _current; }

    // The segment for `mode`, for layout and accessibility.
    QWidget* segment(AppearanceMode mode) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    OnboardingPalette _palette;
    AppearanceMode _current;
    OnChange _onChange;
    std::array<AppearanceSegment*, 3> _segments{};
};

} // namespace tarvelo::app_core::design
