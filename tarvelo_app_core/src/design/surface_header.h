#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;

namespace tarvelo::app_core::design {

class ObVeskMark;

// The top row of a library surface: a back button or the three-ring mark, the title cut
// to one line, an optional trailing component and, after a back button, the mark last.
// Takes ownership of `trailing`.
class SurfaceHeader : public QWidget {
    Q_OBJECT
public:
    SurfaceHeader(const LivePalette& palette, std::function<void()> onBack,
                  const QString& backLabel, std::optional<QString> title = std::nullopt,
                  QWidget* trailing = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    OnboardingPalette _palette;
    QHBoxLayout* _row;
};

} // namespace tarvelo::app_core::design
