#pragma once

#include "tarvelo_app_core/src/design/text_style.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace tarvelo::app_core::design {

// The colours every surface shares, in a light and a dark set, and the four text styles
// drawn with them. A plain value: components follow the one in effect through a LivePalette.
struct OnboardingPalette {
    bool isDark = false;

    QColor background;
    QColor card;
    QColor ink;
    QColor ink2;
    QColor ink3;
    QColor line;
    QColor edge;
    QColor accent;
    QColor onAccent;
    QColor tint;
    QColor highlight;
    QColor highlightInk;
    QColor success;
    QColor caution;
    QColor danger;
    QColor calm;
    QColor overlayTint;
    QColor overlayEdge;
    QColor overlayInk;
    QColor overlayRule;

    static const OnboardingPalette& light();
    static const OnboardingPalette& dark();
    // The dark set when the Qt palette in effect is dark (the application palette follows
    // the appearance mode), otherwise the light set.
    static const OnboardingPalette& of(const QPalette& qtPalette);
    // Each colour part way (t from 0 to 1) from `from` to `to`, for an animated change of
    // theme; isDark is that of the nearer set.
    static OnboardingPalette blend(const OnboardingPalette& from, const OnboardingPalette& to,
                                   qreal t);

    // Reading text: Charter, then Georgia, then any serif.
    TextStyle body(qreal size, std::optional<QColor> color = std::nullopt, bool italic = false,
                   qreal lineHeight = 1.55) const;
    // Interface text in the system UI font.
    TextStyle chrome(qreal size, std::optional<QColor> color = std::nullopt, qreal lineHeight = 1.3,
                     qreal letterSpacing = 0, int weight = QFont::Medium) const;
    // Headings: Fraunces, then Charter, then Georgia.
    TextStyle display(QColor color, qreal size, qreal lineHeight = 1.15,
                      qreal letterSpacing = -0.42, int weight = QFont::Medium) const;
    // Key labels and figures: JetBrains Mono, then Menlo, then any monospace.
    TextStyle mono(QColor color, qreal size) const;
};

} // namespace tarvelo::app_core::design
