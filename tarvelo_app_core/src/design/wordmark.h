#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QWidget>

namespace tarvelo::app_core::design {

// The product name as a word mark: "Tarvelo" with an accent full stop, optionally followed
// by the three-ring mark.
class ObWordmark : public QWidget {
    Q_OBJECT
public:
    ObWordmark(const LivePalette& palette, bool showMark, qreal size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    TextStyle nameStyle() const;
    qreal nameWidth() const;

    OnboardingPalette _palette;
    bool _showMark;
    qreal _size;
    VeskPainter _mark;
};

} // namespace tarvelo::app_core::design
