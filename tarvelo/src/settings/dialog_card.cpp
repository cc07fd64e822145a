/*
 * Fills one rounded path and strokes the same path, so the card's background and border share
 * their edge.
 */
#include "tarvelo/src/settings/dialog_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tarvelo::settings {

void paintDialogCard(QWidget& dialog, const app_core::design::OnboardingPalette& palette) {
    QPainter painter(&dialog);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1-pixel border on whole pixels: a width of 380 is stroked
    // from 0.5 to 379.5.
    card.addRoundedRect(QRectF(dialog.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, palette.card);
    painter.setPen(QPen(palette.line, 1));
    painter.drawPath(card);
}

} // namespace tarvelo::settings
