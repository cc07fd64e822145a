#pragma once

#include "tarvelo_app_core/src/design/palette.h"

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
    SurfaceHeader(const OnboardingPalette& palette, std::function<void()> onBack,
                  const QString& backLabel, std::optional<QString> title = std::nullopt,
                  QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setChromePalette(const OnboardingPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingPalette _palette;
    QHBoxLayout* _row;
};

} // namespace tarvelo::app_core::design
