#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>

namespace tarvelo::app_core::design {

// One key of a shortcut drawn as a raised cap. A one-character label ("⌥", "E") makes a
// square cap; longer labels ("Space", "Ctrl") widen it with padding.
class ObKeyCap : public QWidget {
    Q_OBJECT
public:
    ObKeyCap(const LivePalette& palette, const QString& label, QWidget* parent = nullptr);

    QString label() const { return _label; }

    // The cap's own box, without the room its shadow takes.
    static QSizeF capSize(const OnboardingPalette& palette, const QString& label);
    // The room the shadow takes right of and below the cap.
    static constexpr qreal kShadowOffset = 2;
    // Draws the cap with its shadow, the cap's box at `topLeft`.
    static void paintCap(QPainter& painter, const QPointF& topLeft,
                         const OnboardingPalette& palette, const QString& label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    OnboardingPalette _palette;
    QString _label;
};

} // namespace tarvelo::app_core::design
