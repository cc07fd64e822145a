#pragma once

#include "platform/motion/motion_preference.h"
#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace tarvelo::onboarding {

// The welcome illustration: a cursor captures a word on a laptop screen, saves it from a
// small overlay, the mark sends it off and it comes back as a review card on a phone. One
// 7.6 s loop drives the whole scene; while the desktop asks for reduced motion the loop
// stops on a still frame. Drawn on a 520 × 188 canvas scaled to the width. Main thread;
// `motion` outlives the widget.
class CaptureLoopVignette : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCanvasWidth = 520;
    static constexpr qreal kCanvasHeight = 188;

    CaptureLoopVignette(const app_core::design::LivePalette& palette,
                        platform::MotionPreference& motion, QWidget* parent = nullptr);

    // The loop time drawn now, 0..1.
    qreal loopTime() const;
    bool isAnimating() const;
    // Draws the scene at loop time `t` onto a canvas-sized painter.
    void paintFrame(QPainter& painter, qreal t);
    // Where the cursor's tip rests on the word, measured once.
    QPointF cursorTarget();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void followMotionPreference();
    void paintBackground(QPainter& painter) const;
    void paintLaptop(QPainter& painter, qreal t) const;
    void paintMiniOverlay(QPainter& painter, qreal t, qreal press) const;
    void paintBroadcast(QPainter& painter, qreal t);
    void paintPhone(QPainter& painter, qreal t) const;
    void paintCursor(QPainter& painter, qreal t, qreal press);

    app_core::design::OnboardingPalette _palette;
    QPointer<platform::MotionPreference> _motion;
    QVariantAnimation* _loop;
    std::optional<QPointF> _cursorTarget;
    app_core::design::VeskPainter _mark;
};

} // namespace tarvelo::onboarding
